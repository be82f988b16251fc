/*
 * Creates and visits effects by class name through a table of function pointers, filled once from
 * ForEachEffectClass. A class listed there needs no further entry here.
 */
#include "tools/story/EffectFields.h"

#include <map>

namespace Quillmark::StoryTool {
namespace {

using namespace Quillmark::Effects;
using Visitor = EffectFieldVisitor;

struct Binding {
  std::shared_ptr<Effect> (*create)();
  void (*visit)(Effect&, Visitor&);
};

template <class T>
std::shared_ptr<Effect> New() {
  return std::make_shared<T>();
}

template <class T>
void VisitFields(Effect& e, Visitor& v) {
  // The cast is unchecked. It holds because Visit picks the binding by the effect's own TypeName,
  // so an effect whose TypeName differs from its real class would be read as the wrong type.
  T::Fields(v, static_cast<T&>(e));
}

const std::map<std::string_view, Binding>& Bindings() {
  static const std::map<std::string_view, Binding> s_bindings = [] {
    std::map<std::string_view, Binding> all;
    ForEachEffectClass([&]<class T>() { all.emplace(T::Name, Binding{New<T>, VisitFields<T>}); });
    return all;
  }();
  return s_bindings;
}

}  // namespace

std::shared_ptr<Effect> EffectFields::Create(std::string_view className) {
  auto found = Bindings().find(className);
  return found == Bindings().end() ? nullptr : found->second.create();
}

bool EffectFields::Visit(Effect& effect, EffectFieldVisitor& visitor) {
  auto found = Bindings().find(effect.TypeName());
  if (found == Bindings().end()) return false;
  found->second.visit(effect, visitor);
  return true;
}

}  // namespace Quillmark::StoryTool
