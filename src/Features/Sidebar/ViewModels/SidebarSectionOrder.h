#pragma once

#include "Features/Sidebar/ViewModels/SidebarSection.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The user's order of the sidebar sections, kept under "sidebarSectionOrder" as raw names joined
// by commas. Pure; any thread.
namespace SidebarSectionOrder {

inline const QString key = QStringLiteral("sidebarSectionOrder");

// The stored pieces that name a section (exact, case-sensitive, empty pieces and unknown names
// skipped, a repeated name kept once), then every missing section in default order. Always all
// seven.
QList<SidebarSection> ordered(const QString& stored);

// The stored text after dropping the header with reorder UUID `dragged` onto `target`'s header:
// the complete order joined by commas; nothing when the UUID names no section or the section is
// the target.
std::optional<QString> movedSection(const QString& stored, const QUuid& dragged,
                                    SidebarSection target);

} // namespace SidebarSectionOrder
