#pragma once

struct DecoderEntries;

// Loads the decoder library (HEIF and PDF pictures) the first time a picture needs it, from the
// executable's folder as installed (<prefix>/bin and <prefix>/lib/tessaplume). Any thread; a
// load blocks its caller, so the app preloads it off the main thread after start-up.
namespace DecoderLibrary {

// The library's entries; null, with the reason logged once, when it cannot be loaded.
const DecoderEntries* entries();

// Loads the library now, so that the first picture finds it ready.
void preload();

} // namespace DecoderLibrary
