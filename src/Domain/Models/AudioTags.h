#pragma once

#include <QString>

#include <optional>

// What an audio file says about itself in its tags and stream header; empty texts are absent.
// Plain value, any thread.
struct AudioTags {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    // Whole seconds; absent when the header does not tell.
    std::optional<int> durationSeconds;

    friend bool operator==(const AudioTags&, const AudioTags&) = default;
};
