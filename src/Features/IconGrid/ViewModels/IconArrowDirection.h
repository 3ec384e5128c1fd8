#pragma once

// An arrow key pressed in the icon grid.
enum class IconArrowDirection { left, right, up, down };
