#pragma once

namespace Platform {

// The SDL_mixer output, opened once per process on first need. Decoding a clip needs only the
// output's format, so it opens the silent "dummy" driver; the SDL_mixer backend opens the real device
// (falling back to the dummy driver when there is none) and reopens a dummy output in its place.
// Install that backend before loading clips, so they are decoded for the device's format.
// Main thread only.
class MixerDevice {
 public:
  enum class Need { Decoding, Sound };
  // Throws ResourceError when not even the dummy driver opens.
  static void EnsureOpen(Need need);
  // Output format, valid once open.
  static int frequency();
  static int channels();
  static int bytesPerSample();
};

}  // namespace Platform
