#include "Common/UI/ToolWindowCloseKey.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace ToolWindowCloseKey {

bool matches(const QKeyEvent& event)
{
    const QKeyCombination keys = event.keyCombination();
    return keys == QKeyCombination(Qt::Key_Escape) || keys == QKeyCombination(Qt::CTRL, Qt::Key_W)
           || event.matches(QKeySequence::Close);
}

} // namespace ToolWindowCloseKey
