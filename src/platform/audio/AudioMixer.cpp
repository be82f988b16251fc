/*
 * Builds group trees from JSON, keeps them in a registry by name and turns decibel volumes into
 * linear gains. Exposed parameters point straight at their groups, so setting one changes what
 * Gain returns on its next call. Gains are computed on demand by walking up the parents; nothing
 * is cached.
 */
#include "platform/audio/AudioMixer.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Platform {

float DecibelToGain(float decibels) {
  // Written as a negation so that NaN also gives silence.
  if (!(decibels > -80.0f)) return 0;
  // 0 dB gives 1, and −20 dB gives 0.1.
  return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixerGroup::Gain() const {
  float gain = DecibelToGain(m_decibels);
  // Linear gains multiply: −20 dB under a parent at −20 dB gives 0.1 × 0.1 = 0.01. One silent
  // ancestor silences the whole branch.
  for (const AudioMixerGroup* g = m_parent; g; g = g->m_parent) gain *= DecibelToGain(g->m_decibels);
  return gain;
}

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
  // Groups are held by pointer, so their addresses survive growth of the vector; parents, exposed
  // parameters and sources rely on that.
  m_groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(std::move(name), *this, parent)));
  return *m_groups.back();
}

std::unique_ptr<AudioMixer> AudioMixer::FromJson(std::string name, const nlohmann::json& json) {
  // Always throws, so the code after each check can rely on what was checked. The half-built mixer
  // is released on the way out.
  auto fail = [&](const std::string& what) { throw std::invalid_argument("audio mixer " + name + ": " + what); };
  if (!json.is_object() || !json.contains("groups") || !json.at("groups").is_array() || json.at("groups").empty())
    fail("needs a non-empty \"groups\" array");
  std::unique_ptr<AudioMixer> mixer(new AudioMixer(name));
  const nlohmann::json& groups = json.at("groups");
  for (size_t i = 0; i < groups.size(); ++i) {
    const nlohmann::json& g = groups[i];
    const std::string where = "groups[" + std::to_string(i) + "]";
    if (!g.is_object() || !g.contains("name") || !g.at("name").is_string()) fail(where + " needs a \"name\"");
    const std::string groupName = g.at("name").get<std::string>();
    if (mixer->FindGroup(groupName)) fail(where + ": the group " + groupName + " is listed twice");
    AudioMixerGroup* parent = nullptr;
    if (i > 0) {
      // A group that names no parent hangs under the first group.
      const std::string parentName = g.value("parent", std::string(groups[0].value("name", "")));
      // Only groups already added can be found, which rules out cycles and lets Gain's walk end at
      // the root.
      parent = mixer->FindGroup(parentName);
      if (!parent) fail(where + ": the parent " + parentName + " is not listed before it");
    } else if (g.contains("parent")) {
      fail(where + ": the first group is the root and has no parent");
    }
    AudioMixerGroup& group = mixer->AddGroup(groupName, parent);
    if (g.contains("volume")) {
      if (!g.at("volume").is_number()) fail(where + ".volume is not a number of decibels");
      group.m_decibels = g.at("volume").get<float>();
    }
    if (g.contains("exposed")) {
      if (!g.at("exposed").is_string()) fail(where + ".exposed is not a parameter name");
      // emplace leaves an existing entry alone and reports false, which is how a duplicate
      // parameter shows.
      if (!mixer->m_exposed.emplace(g.at("exposed").get<std::string>(), &group).second)
        fail(where + ": the parameter " + g.at("exposed").get<std::string>() + " is exposed twice");
    }
  }
  return mixer;
}

namespace {

// The transparent comparator lets Find look up a string_view without building a string.
std::map<std::string, std::unique_ptr<AudioMixer>, std::less<>>& Registry() {
  static std::map<std::string, std::unique_ptr<AudioMixer>, std::less<>> mixers;
  return mixers;
}

}  // namespace

void AudioMixer::Register(std::unique_ptr<AudioMixer> mixer) {
  if (!mixer) return;
  const std::string key = mixer->name();
  // A mixer registered under a name in use replaces the earlier one and destroys it with its
  // groups, so pointers to those groups must not outlive this call.
  Registry()[key] = std::move(mixer);
}

AudioMixer& AudioMixer::Default() {
  // A mixer registered as "Default" before the first use is taken instead of the built-in one.
  if (const auto it = Registry().find("Default"); it != Registry().end()) return *it->second;
  Register(FromJson("Default", nlohmann::json::parse(R"({"groups": [
      {"name": "Master", "exposed": "MasterVolume"},
      {"name": "Music", "parent": "Master", "exposed": "MusicVolume"},
      {"name": "FX", "parent": "Master", "exposed": "FXVolume"}]})")));
  return *Registry().find("Default")->second;
}

AudioMixer* AudioMixer::Find(std::string_view name) {
  if (name == "Default" && !Registry().count("Default")) return &Default();
  const auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second.get();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (const auto& g : m_groups)
    if (g->name() == name) return g.get();
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  const auto it = m_exposed.find(parameter);
  if (it == m_exposed.end()) return false;
  // Stored as given, without a range check; DecibelToGain handles the low end when the gain is
  // computed.
  it->second->m_decibels = decibels;
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
  const auto it = m_exposed.find(parameter);
  // The caller's variable is left untouched for an unknown parameter.
  if (it == m_exposed.end()) return false;
  decibels = it->second->m_decibels;
  return true;
}

}  // namespace Platform
