#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmark {

class IStory;

// Resolves one kind of placeholder. `parameters` is the placeholder split at blanks: the kind's name
// hash at index 0, its own parameters after it.
class FictionMatchResolver {
 public:
  virtual ~FictionMatchResolver() = default;

  int32_t type() const { return m_type; }
  virtual std::string Resolve(const std::vector<std::string>& parameters, const IStory* story) const = 0;
  // Whether a shown text keeps the value read here when the conversation is restored: true for values
  // that mean the same in every language.
  virtual bool KeepsValue() const { return true; }

 protected:
  explicit FictionMatchResolver(std::string_view kindName);

 private:
  int32_t m_type;
};

// "coded": the coded word's current form, upper-cased and coloured as the engine settings say
// (read once, when the resolver is made).
class CodedWordResolver final : public FictionMatchResolver {
 public:
  CodedWordResolver();
  std::string Resolve(const std::vector<std::string>& parameters, const IStory* story) const override;
  // A coded word reads in the language of the moment and with what the players have decoded since.
  bool KeepsValue() const override { return false; }

 private:
  bool m_toUpper = false;
  bool m_customColor = false;
  std::string m_color;  // RRGGBB
};

// "counter": the counter's value in the story read for, -1 when it does not exist or there is none;
// or, when the placeholder carries plural forms, the form that serves the value (see PluralForm).
class CounterResolver final : public FictionMatchResolver {
 public:
  CounterResolver();
  std::string Resolve(const std::vector<std::string>& parameters, const IStory* story) const override;
};

// "name": a player's character name: the one chosen, else the story's cast's default for that
// player, else "Benedict" and "Martin".
class NameResolver final : public FictionMatchResolver {
 public:
  NameResolver();
  std::string Resolve(const std::vector<std::string>& parameters, const IStory* story) const override;
};

}  // namespace Quillmark
