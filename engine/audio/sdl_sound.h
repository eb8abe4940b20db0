#pragma once
// The window's sound: SDL's audio device fed by our mixer. The device opens on a worker so
// the first frame does not wait for it; the same worker then reads and converts the clips
// the game loads, so playing one rarely has to decode it on the main thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"

namespace engine {

struct SoundClip;

// A WAV file's samples for a device of `frequency` and `channels`: mono stays mono on one or
// two channels (the mixer spreads it), anything else takes the device's channels. Nothing,
// with SDL's reason in `error`, for a file SDL cannot read.
MixSamplesPtr read_mix_samples(const std::filesystem::path& file, int frequency, int channels, std::string& error);

class SdlSound {
 public:
  // Starts opening the device.
  SdlSound();
  // Stops every clip and closes the device.
  ~SdlSound();
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // True once the device is open. The first call after it opened or failed logs how it went.
  bool ready();
  // A clip whose length its header gives; its samples are read in the background. Nothing
  // for a file whose header is not a true WAV's.
  ClipPtr load(const std::filesystem::path& file);
  // Plays a clip made by `load` once at `volume` (0 to 1); nothing until the device is open.
  void play(const AudioClip& clip, float volume);

 private:
  void open_and_read();

  std::thread worker_;
  std::atomic<int> state_{0};  // 0 opening, 1 open, -1 none
  std::string error_;          // written by the worker before `state_`
  bool started_ = false;       // SDL's audio system, by the worker
  bool reported_ = false;      // the outcome was logged (main thread only)
  std::uint32_t device_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  std::unique_ptr<Mixer> mixer_;  // made with the device

  std::mutex queue_mutex_;
  std::condition_variable queue_wake_;
  std::deque<std::weak_ptr<SoundClip>> queue_;  // clips loaded, not yet read
  bool stopping_ = false;
};

}  // namespace engine
