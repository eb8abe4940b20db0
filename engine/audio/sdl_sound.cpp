#include "engine/audio/sdl_sound.h"

#include <SDL.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/audio/alsa_messages.h"
#include "engine/audio/wav_info.h"
#include "engine/core/log.h"

namespace engine {

// A loaded clip: its samples are read once, by the worker or, if the game plays it first,
// by the main thread.
struct SoundClip {
  enum class State { Waiting, Reading, Ready, Failed };
  std::filesystem::path file;
  std::mutex mutex;
  std::condition_variable read;
  State state = State::Waiting;
  MixSamplesPtr samples;
  std::string error;    // why it could not be read
  bool logged = false;  // the error is in the log (main thread only)
};

MixSamplesPtr read_mix_samples(const std::filesystem::path& file, int frequency, int device_channels,
                               std::string& error) {
  SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb");
  SDL_AudioSpec wav_format;
  Uint8* wav = nullptr;
  Uint32 length = 0;
  if (!in || !SDL_LoadWAV_RW(in, 1, &wav_format, &wav, &length)) {
    error = SDL_GetError();
    return nullptr;
  }
  const int channels = wav_format.channels == 1 && device_channels <= 2 ? 1 : device_channels;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq, AUDIO_S16SYS,
                        static_cast<Uint8>(channels), frequency) < 0) {
    error = SDL_GetError();
    SDL_FreeWAV(wav);
    return nullptr;
  }
  std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
  std::memcpy(work.data(), wav, length);
  SDL_FreeWAV(wav);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  cvt.len_cvt = cvt.len;
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto samples = std::make_shared<MixSamples>();
  samples->channels = channels;
  samples->samples.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(std::int16_t));
  std::memcpy(samples->samples.data(), work.data(), samples->samples.size() * sizeof(std::int16_t));
  return samples;
}

namespace {

// Reads the clip unless another thread has or is; with `wait`, returns only once it is read.
void read_once(SoundClip& clip, int frequency, int channels, bool wait) {
  std::unique_lock<std::mutex> lock(clip.mutex);
  if (clip.state == SoundClip::State::Waiting) {
    clip.state = SoundClip::State::Reading;
    lock.unlock();
    std::string error;
    MixSamplesPtr samples = read_mix_samples(clip.file, frequency, channels, error);
    lock.lock();
    clip.samples = std::move(samples);
    clip.error = std::move(error);
    clip.state = clip.samples ? SoundClip::State::Ready : SoundClip::State::Failed;
    clip.read.notify_all();
  } else if (wait) {
    clip.read.wait(lock, [&] { return clip.state != SoundClip::State::Reading; });
  }
}

// `mixer`: the device's mixer, made before the device is unpaused.
void fill(void* mixer, Uint8* stream, int bytes) {
  Mixer* m = static_cast<std::unique_ptr<Mixer>*>(mixer)->get();
  const auto frame = sizeof(std::int16_t) * static_cast<std::size_t>(m->channels());
  m->mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / frame);
}

}  // namespace

SdlSound::SdlSound() {
  // Opening a sound device can take a while; the game starts without waiting and plays
  // sounds once it is open. The worker leaves its complaint for the main thread to log.
  worker_ = std::thread([this] {
    alsa_messages::capture();
    open_and_read();
    // SDL keeps per-thread data (its error text) that it frees only for threads it made.
    SDL_TLSCleanup();
  });
}

SdlSound::~SdlSound() {
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    stopping_ = true;
  }
  queue_wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (device_ != 0) {
    mixer_->halt();
    SDL_CloseAudioDevice(device_);
  }
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::open_and_read() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = "no sound: cannot start the audio system: " + std::string(SDL_GetError());
    state_ = -1;
    return;
  }
  started_ = true;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = fill;
  // The device may pick its own rate, channels and buffer; the clips are converted to them.
  // The sample format stays ours, SDL converts it if it must.
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  const int allowed =
      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
  // Opened paused: the callback starts once the mixer for the channels obtained is made.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
  if (device == 0) {
    error_ = "no sound: cannot open the audio device: " + std::string(SDL_GetError());
    state_ = -1;
    return;
  }
  device_ = device;
  frequency_ = have.freq;
  channels_ = have.channels;
  mixer_ = std::make_unique<Mixer>(have.channels);
  state_ = 1;
  SDL_PauseAudioDevice(device, 0);

  // Then the clips the game loads, in turn, until the game ends.
  for (;;) {
    std::shared_ptr<SoundClip> clip;
    {
      std::unique_lock<std::mutex> lock(queue_mutex_);
      queue_wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      clip = queue_.front().lock();
      queue_.pop_front();
    }
    if (clip) read_once(*clip, frequency_, channels_, false);
  }
}

bool SdlSound::ready() {
  const int state = state_.load();
  if (state == 0) return false;
  if (!reported_) {
    reported_ = true;
    // What ALSA said while the device opened, in one line of the log instead of on stderr.
    const std::string said = alsa_messages::take();
    if (!error_.empty())
      log::error(error_ + (said.empty() ? "" : "; " + said));
    else if (!said.empty())
      log::warning("sound: " + said);
  }
  return state == 1;
}

ClipPtr SdlSound::load(const std::filesystem::path& file) {
  // The length comes from the file's header, so timings hold at once.
  std::string problem;
  auto info = read_wav_info(file, &problem);
  if (!info) {
    log::error("cannot read sound " + file.string() + ": " + problem);
    return nullptr;
  }
  auto data = std::make_shared<SoundClip>();
  data->file = file;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    queue_.push_back(data);
  }
  queue_wake_.notify_one();
  auto clip = std::make_shared<AudioClip>();
  clip->name = file.stem().string();
  clip->length = info->seconds;
  clip->native = std::move(data);
  return clip;
}

void SdlSound::play(const AudioClip& clip, float volume) {
  if (!clip.native || !ready()) return;
  auto& data = *static_cast<SoundClip*>(clip.native.get());
  // Not read yet: read here, as the worker has not come to it; or wait for the worker,
  // which is reading it now.
  read_once(data, frequency_, channels_, true);
  if (data.state == SoundClip::State::Failed) {
    if (!data.logged) log::error("cannot read sound " + data.file.string() + ": " + data.error);
    data.logged = true;
    return;
  }
  if (!mixer_->play(data.samples, volume))
    log::warning("sound " + clip.name + " not played: all " + std::to_string(Mixer::kVoices) + " voices are busy");
}

}  // namespace engine
