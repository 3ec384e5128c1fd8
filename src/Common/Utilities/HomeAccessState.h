#pragma once

#include <QMetaType>

// Where the grant of the real home folder stands: being checked at start, given, or still to be
// asked for. Moves only from `checking` to one of the others and from `needsGrant` to `granted`.
enum class HomeAccessState { checking, granted, needsGrant };
