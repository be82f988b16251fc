#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class AudioMixer;

// Decibels to a linear gain; −80 dB and below are silence.
float DecibelToGain(float decibels);

// A branch of a mixer: every source routed to it is scaled by its volume and its parents' volumes.
class AudioMixerGroup {
 public:
  const std::string& name() const { return m_name; }
  AudioMixer& audioMixer() const { return *m_mixer; }
  AudioMixerGroup* parent() const { return m_parent; }
  // The volume of this group times its parents', linear.
  float Gain() const;

 private:
  friend class AudioMixer;
  AudioMixerGroup(std::string name, AudioMixer& mixer, AudioMixerGroup* parent)
      : m_name(std::move(name)), m_mixer(&mixer), m_parent(parent) {}

  std::string m_name;
  AudioMixer* m_mixer;
  AudioMixerGroup* m_parent;
  float m_decibels = 0;
};

// A tree of groups with named exposed parameters, each the volume (dB) of one group.
// The process keeps its mixers by name; "Default" always exists: "Master" with the children "Music"
// and "FX", exposed as "MasterVolume", "MusicVolume" and "FXVolume", all at 0 dB. Main thread only.
class AudioMixer {
 public:
  // {"groups": [{"name", "parent"?, "exposed"?, "volume"? (dB)}]}; the first group is the root and
  // has no parent. Throws std::invalid_argument naming the mixer and the entry that is wrong.
  static std::unique_ptr<AudioMixer> FromJson(std::string name, const nlohmann::json& json);

  // A registered mixer by name ("Default" is made on first use); null when unknown.
  static AudioMixer* Find(std::string_view name);
  static AudioMixer& Default();
  static void Register(std::unique_ptr<AudioMixer> mixer);

  const std::string& name() const { return m_name; }
  AudioMixerGroup* FindGroup(std::string_view name) const;
  AudioMixerGroup& master() const { return *m_groups.front(); }

  // False (and nothing changes) when no parameter of that name is exposed.
  bool SetFloat(std::string_view parameter, float decibels);
  bool GetFloat(std::string_view parameter, float& decibels) const;

 private:
  explicit AudioMixer(std::string name) : m_name(std::move(name)) {}
  AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup* parent);

  std::string m_name;
  std::vector<std::unique_ptr<AudioMixerGroup>> m_groups;
  std::map<std::string, AudioMixerGroup*, std::less<>> m_exposed;
};

}  // namespace Platform
