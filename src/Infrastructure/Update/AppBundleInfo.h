#pragma once

#include <QString>

#include <optional>

// The running app's version texts: the marketing version ("1.4.2") and the build number text
// ("412"), which the update check compares with the feed's. Set once at start-up; any thread.
namespace AppBundleInfo {

struct Texts {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
};

// What start-up stored; before that, the application's version as the short version and no
// build.
Texts current();
void setCurrent(const Texts& texts);

} // namespace AppBundleInfo
