/*
 * Sends a bare command name through the default centre's post.
 */
#include "Common/Utilities/NotificationNames.h"

#include "Common/Utilities/NotificationCenter.h"

void postCommandNotification(const QString& name)
{
    NotificationCenter::defaultCenter().post(name);
}
