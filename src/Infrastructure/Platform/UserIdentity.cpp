#include "Infrastructure/Platform/UserIdentity.h"

#include <QMutex>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QMutex overrideLock;
std::optional<UserIdentity> overridden;

// The effective capability sets, read straight from the kernel (no libcap here).
bool hasEffectiveCapability(int capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

} // namespace

UserIdentity UserIdentity::current()
{
    {
        QMutexLocker lock(&overrideLock);
        if (overridden)
            return *overridden;
    }
    UserIdentity identity;
    identity.user = ::geteuid();
    identity.group = ::getegid();
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        QList<gid_t> groups(count);
        const int read = ::getgroups(count, groups.data());
        if (read > 0) {
            groups.resize(read);
            identity.supplementaryGroups = groups;
        }
    }
    identity.actsAsOwner = hasEffectiveCapability(CAP_FOWNER);
    identity.overridesPermissions = hasEffectiveCapability(CAP_DAC_OVERRIDE);
    identity.setsImmutable = hasEffectiveCapability(CAP_LINUX_IMMUTABLE);
    return identity;
}

void UserIdentity::setOverride(const std::optional<UserIdentity>& identity)
{
    QMutexLocker lock(&overrideLock);
    overridden = identity;
}
