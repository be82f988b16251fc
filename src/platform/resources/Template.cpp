/*
 * Turns JSON scene and template files into checked node trees, then builds game objects from those
 * trees. Read loads a file and refuses a template that contains itself; Parse runs a Parser over
 * it, which loads nested templates and tries out field values, so such mistakes surface before
 * anything is built. Build makes the objects inactive and then links the references between them.
 * Instantiate and InstantiateInto check requirements while the file's objects are still inactive
 * and activate the roots last. Component types must be registered before a file that names them is
 * parsed.
 */
#include "platform/resources/Template.h"

#include <algorithm>
#include <functional>

#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/AssetFiles.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"

namespace Platform {

namespace {

// Files being read right now, innermost last: a template that contains itself is refused.
std::vector<std::string>& FilesInProgress() {
  // One list for the whole process, because nested reads do not call each other directly: Parser
  // asks Resources for a template, and its loader comes back to Template::Read.
  static std::vector<std::string> files;
  return files;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string KnownFields(const ComponentType& type) {
  if (type.fields.empty()) return "it has no authored fields";
  std::string list = "its fields are ";
  for (size_t i = 0; i < type.fields.size(); ++i) list += (i ? ", " : "") + type.fields[i].name;
  return list;
}

// Checks one file and turns it into nodes, gathering its references on the way. CheckReferences
// must run after the last ParseObject, since a reference may name an object that comes later in
// the file.
class Parser {
 public:
  explicit Parser(const std::string& file) : m_file(file) {}

  // An empty `where` means the fault concerns the file as a whole, and the message then goes
  // straight from the file name to the reason.
  [[noreturn]] void Fail(const std::string& where, const std::string& why) const {
    throw ResourceError(m_file + ": " + (where.empty() ? "" : where + ": ") + why);
  }

  Template::Node ParseObject(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expects an object");
    Template::Node node;
    node.where = where;
    if (j.contains("template")) {
      // Refusing other keys means that a node with an instance has no components or children of
      // its own. MakeObject relies on this: it builds the instance and returns without looking at
      // those lists.
      for (const auto& [key, value] : j.items())
        if (key != "template" && key != "name" && key != "tag" && key != "layer" && key != "active")
          Fail(where, "key " + Quote(key) + " cannot be combined with \"template\" (only name, tag, layer, active)");
      const auto& path = j["template"];
      if (!path.is_string()) Fail(where, "\"template\" expects a template path");
      // This reads the nested file completely, including its own nested templates, before the
      // current object is finished.
      node.instance = Resources::Load<Template>(path.get<std::string>());
      if (!node.instance)
        Fail(where, "template " + Quote(path.get<std::string>()) + " is missing (no file templates/" +
                        path.get<std::string>() + ".json)");
      // front() exists because a template file is parsed into exactly one root. Its values are
      // copied so that the node shows the effective ones: FindNode matches references against this
      // name, and the code that builds the node applies this active state.
      const Template::Node& root = node.instance->roots().front();
      node.name = root.name;
      node.tag = root.tag;
      node.layer = root.layer;
      node.active = root.active;
    }
    for (const auto& [key, value] : j.items()) {
      if (key == "template") continue;
      if (key == "name") {
        if (!value.is_string()) Fail(where, "\"name\" expects a string");
        node.name = value.get<std::string>();
        // For an instance, the flag tells MakeObject to write this name over the one the nested
        // template gave. A plain node uses node.name in either case.
        node.overridesName = true;
      } else if (key == "tag") {
        if (!value.is_string()) Fail(where, "\"tag\" expects a string");
        node.tag = value.get<std::string>();
        node.overridesTag = true;
      } else if (key == "layer") {
        if (!value.is_number_integer()) Fail(where, "\"layer\" expects a whole number");
        node.layer = value.get<int>();
        node.overridesLayer = true;
      } else if (key == "active") {
        if (!value.is_boolean()) Fail(where, "\"active\" expects true or false");
        node.active = value.get<bool>();
        node.overridesActive = true;
      } else if (key == "components") {
        if (!value.is_array()) Fail(where, "\"components\" expects a list");
        for (size_t i = 0; i < value.size(); ++i)
          node.components.push_back(ParseComponent(value[i], where + "/components[" + std::to_string(i) + "]"));
      } else if (key == "children") {
        if (!value.is_array()) Fail(where, "\"children\" expects a list");
        for (size_t i = 0; i < value.size(); ++i) {
          const auto& child = value[i];
          // The name only makes messages easier to follow. The second child of a root named Panel,
          // itself named Button, gets the location: root "Panel"/children[1] "Button".
          const std::string name = child.is_object() && child.contains("name") && child["name"].is_string()
                                       ? " " + Quote(child["name"].get<std::string>())
                                       : "";
          node.children.push_back(ParseObject(child, where + "/children[" + std::to_string(i) + "]" + name));
        }
      } else {
        Fail(where, "unknown key " + Quote(key) + " (known: name, tag, layer, active, components, children, template)");
      }
    }
    return node;
  }

  Template::Component ParseComponent(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
      Fail(where, "a component expects an object with a \"type\" string");
    const std::string typeName = j["type"].get<std::string>();
    const ComponentType* type = ComponentRegistry::Shared().Find(typeName);
    if (!type) Fail(where, "unknown component type " + Quote(typeName));
    Template::Component component;
    component.type = type;
    component.where = where + " (" + typeName + ")";
    // Fields are read once into a scratch component, so a value of the wrong kind fails here.
    auto scratch = type->create();
    // Collects links that write into the scratch component, which dies when this method returns.
    // They must therefore not be run; only their paths are taken, after the loop.
    FieldContext context;
    for (const auto& [key, value] : j.items()) {
      if (key == "type") continue;
      const FieldInfo* field = type->FindField(key);
      if (!field) Fail(component.where, "unknown field " + Quote(key) + " of " + typeName + "; " + KnownFields(*type));
      try {
        field->read(*scratch, value, context);
      } catch (const FieldError& e) {
        Fail(component.where, "field " + Quote(key) + " " + e.what());
      }
      // The raw JSON is kept because each build reads it again into a new component; see
      // BuildNode.
      component.fields[key] = value;
    }
    for (auto& pending : context.pending()) m_references.push_back({pending.path, component.where});
    return component;
  }

  // Every reference must name an object of the file.
  void CheckReferences(const std::vector<Template::Node>& roots) const {
    for (const auto& [path, where] : m_references)
      if (!FindNode(roots, path)) Fail(where, "reference " + Quote(path) + " names no object of this file");
  }

 private:
  // Follows a path one name at a time: "Panel/Button" gives the head "Panel" and then searches its
  // children for "Button". With no slash, substr(0, npos) makes the whole path the head. When
  // siblings share a name, a dead end under the first moves the search on to the next.
  static const Template::Node* FindNode(const std::vector<Template::Node>& nodes, std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& node : nodes) {
      if (node.name != head) continue;
      if (slash == std::string_view::npos) return &node;
      // An instance has no children in this file, so the path continues into the children of the
      // nested template's root. The root itself goes by the name this file gives it.
      const auto& children = node.instance ? node.instance->roots().front().children : node.children;
      if (const auto* found = FindNode(children, path.substr(slash + 1))) return found;
    }
    return nullptr;
  }

  // A reference, so the string given to the constructor must outlive the parser.
  const std::string& m_file;
  std::vector<std::pair<std::string, std::string>> m_references;
};

}  // namespace

std::shared_ptr<const Template> Template::Parse(const nlohmann::json& document, const std::string& file, Form form) {
  auto parsed = std::make_shared<Template>();
  parsed->m_file = file;
  Parser parser(file);
  if (form == Form::Template) {
    const std::string name = document.is_object() && document.contains("name") && document["name"].is_string()
                                 ? " " + Quote(document["name"].get<std::string>())
                                 : "";
    parsed->m_roots.push_back(parser.ParseObject(document, "root" + name));
  } else {
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
      parser.Fail("", "a scene file expects { \"objects\": [ ... ] }");
    for (const auto& [key, value] : document.items())
      if (key != "objects") parser.Fail("", "unknown key " + Quote(key) + " (a scene file has only \"objects\")");
    const auto& objects = document["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
      const auto& o = objects[i];
      const std::string name =
          o.is_object() && o.contains("name") && o["name"].is_string() ? " " + Quote(o["name"].get<std::string>()) : "";
      parsed->m_roots.push_back(parser.ParseObject(o, "objects[" + std::to_string(i) + "]" + name));
    }
  }
  // Runs once all roots are parsed, so that the first object of a scene may refer to the last.
  parser.CheckReferences(parsed->m_roots);
  return parsed;
}

std::shared_ptr<const Template> Template::Read(const std::string& fileOnDisk, Form form) {
  auto& inProgress = FilesInProgress();
  // If A contains B and B contains A, the list holds A and B when A is asked for again, and the
  // read stops here instead of recursing without end. Paths are compared as plain text.
  if (std::find(inProgress.begin(), inProgress.end(), fileOnDisk) != inProgress.end())
    throw ResourceError(fileOnDisk + ": the template contains an instance of itself");
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(ReadWholeFile(fileOnDisk));
  } catch (const nlohmann::json::parse_error& e) {
    throw ResourceError(fileOnDisk + ": not valid JSON: " + e.what());
  }
  // Entered before Parse, because nested templates are loaded during parsing. The destructor of
  // `pop` removes the entry after a normal return and after an exception alike; otherwise a file
  // that failed once would later be reported as containing itself.
  inProgress.push_back(fileOnDisk);
  struct Pop {
    std::vector<std::string>& files;
    ~Pop() { files.pop_back(); }
  } pop{inProgress};
  return Parse(document, fileOnDisk, form);
}

// The state of one build of one file. Each nested instance gets its own, so its references are
// resolved among its own objects.
struct Template::Built {
  std::vector<GameObject*> roots;  // built and still inactive
  std::vector<bool> active;        // what each root becomes once linked
  FieldContext context;
};

// Returns the object still inactive and leaves its final state to the caller: BuildNode applies it
// to children, while Build records it for roots. `scene` is used only when there is no parent.
GameObject& Template::MakeObject(const Node& node, GameObject* parent, Scene* scene, Built& built,
                                 const std::string& file) {
  if (node.instance) {
    // The nested template comes back already linked, so renaming its root afterwards cannot break
    // the paths inside its own file.
    GameObject& made = node.instance->BuildInactive(parent, scene);
    if (node.overridesName) made.name = node.name;
    if (node.overridesTag) made.tag = node.tag;
    if (node.overridesLayer) made.layer = node.layer;
    return made;
  }
  GameObject& made = parent ? GameObject::Create(node.name, parent) : GameObject::Create(node.name, *scene);
  made.SetActive(false);  // nothing runs until the whole file is built and linked
  made.tag = node.tag;
  made.layer = node.layer;
  BuildNode(node, made, built, file);
  return made;
}

void Template::BuildNode(const Node& node, GameObject& object, Built& built, const std::string& file) {
  for (const auto& c : node.components) {
    // Links deferred while reading the fields hold references into this component. They stay valid
    // when it is handed to the object, because moving a unique_ptr does not move what it points
    // to.
    auto component = c.type->create();
    for (const auto& [key, value] : c.fields.items()) {
      try {
        // FindField cannot return null here, since ParseComponent accepted only keys that are
        // fields of this type.
        c.type->FindField(key)->read(*component, value, built.context);
      } catch (const FieldError& e) {
        throw ResourceError(file + ": " + c.where + ": field \"" + key + "\" " + e.what());
      }
    }
    object.AddComponent(std::move(component));
  }
  for (const auto& child : node.children) {
    GameObject& made = MakeObject(child, &object, nullptr, built, file);
    made.SetActive(child.active);  // its parent is still inactive: no hooks run yet
  }
}

GameObject& Template::BuildInactive(GameObject* parent, Scene* scene) const {
  // Checked before anything is built. A scene file may have no roots or several, and then there is
  // no single object to return.
  if (m_roots.size() != 1) throw ResourceError(m_file + ": a template has exactly one root object");
  Built built;
  Build(parent, scene, built);
  return *built.roots.front();
}

void Template::Build(GameObject* parent, Scene* scene, Built& built) const {
  try {
    for (const auto& root : m_roots) {
      built.roots.push_back(&MakeObject(root, parent, scene, built, m_file));
      built.active.push_back(root.active);
    }
    // Finds objects by path among the roots of this build: for "Panel/Button" it takes the root
    // "Panel" and asks it for the child "Button".
    auto resolve = [&](const std::string& path) -> GameObject* {
      const size_t slash = path.find('/');
      const std::string head = path.substr(0, slash);
      for (GameObject* root : built.roots)
        if (root->name == head) return slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
      return nullptr;
    };
    // Linking waits until all roots exist, so references may point forwards or across roots.
    for (auto& pending : built.context.pending()) {
      try {
        pending.link(resolve);
      } catch (const FieldError& e) {
        // The text of the error completes the sentence, as in: reference names "Panel/Button",
        // which has no component of the referenced type.
        throw ResourceError(m_file + ": reference " + e.what());
      }
    }
  } catch (...) {
    for (GameObject* root : built.roots) Object::Destroy(root);
    throw;
  }
}

namespace {

// Visits an object's own components first, then each child's subtree, extending the path on the
// way down, from "Panel" to "Panel/Button". Object is a template parameter so that the same walk
// serves const and mutable objects.
template <class Object, class Visit>
void ForEachComponent(Object& object, const std::string& path, const Visit& visit) {
  for (size_t i = 0; i < object.componentCount(); ++i) visit(path, object.GetComponentAt(i));
  for (size_t i = 0; i < object.childCount(); ++i) {
    auto& child = object.GetChild(i);
    ForEachComponent(child, path + "/" + child.name, visit);
  }
}

std::string Article(const std::string& noun) {
  return !noun.empty() && std::string_view("AEIOUaeiou").find(noun.front()) != std::string_view::npos ? "an " : "a ";
}

// Starts at the children, so a component on the requiring object itself does not count. Once one
// match is found, the rest of that child's subtree is walked without calling satisfiedBy again.
bool MetUnder(const Requirement& requirement, const GameObject& object) {
  for (size_t i = 0; i < object.childCount(); ++i) {
    bool met = false;
    ForEachComponent(object.GetChild(i), std::string(),
                     [&](const std::string&, const Component& c) { met = met || requirement.satisfiedBy(c); });
    if (met) return true;
  }
  return false;
}

// The first requirement of a built component that nothing in the scene satisfies, as a message.
std::string FindUnmetRequirement(const Scene& scene, const std::vector<GameObject*>& roots) {
  // Gathered once, so that each scene-wide requirement scans this list instead of walking the
  // scene again. Nothing keeps a component from meeting its own requirement.
  std::vector<const Component*> present;
  for (const GameObject* root : scene.GetRootGameObjects())
    ForEachComponent(*root, root->name, [&](const std::string&, const Component& c) { present.push_back(&c); });
  std::string unmet;
  for (const GameObject* root : roots)
    ForEachComponent(*root, root->name, [&](const std::string& path, const Component& c) {
      const ComponentType* type = ComponentRegistry::Shared().FindType(c);
      // The walk cannot be stopped early, so once a message is set the remaining visits return at
      // once and the first unmet requirement is the one reported. Unregistered types have declared
      // nothing to check.
      if (!unmet.empty() || !type) return;
      for (const auto& requirement : type->requirements) {
        const bool under = requirement.where == Requirement::Where::Under;
        const bool met = under ? MetUnder(requirement, c.gameObject())
                               : std::any_of(present.begin(), present.end(),
                                             [&](const Component* other) { return requirement.satisfiedBy(*other); });
        if (!met) {
          unmet = "object \"" + path + "\" (" + type->name + ") needs " + Article(requirement.what) + requirement.what +
                  (under ? " under it" : " in the scene");
          return;
        }
      }
    });
  return unmet;
}

// Lets every component of the built roots that composes add its parts; a failure names the object.
void Compose(const std::vector<GameObject*>& roots, SceneComposer& composer) {
  for (GameObject* root : roots)
    ForEachComponent(*root, root->name, [&](const std::string& path, Component& c) {
      const ComponentType* type = ComponentRegistry::Shared().FindType(c);
      if (!type || !type->compose) return;
      try {
        type->compose(c, composer);
      } catch (const std::exception& e) {
        // Adds the object's path and type to the error; InstantiateInto puts the file name in
        // front.
        throw ResourceError("object \"" + path + "\" (" + type->name + "): " + e.what());
      }
    });
}

}  // namespace

GameObject& Template::Instantiate(GameObject* parent) const {
  // A parent already decides the scene, so the active scene is asked for only without one.
  // Components that compose are not called on this path.
  GameObject& root = BuildInactive(parent, parent ? nullptr : &SceneManager::GetActiveScene());
  // Checked against the scene the root ended up in, before SetActive below can wake anything.
  if (const std::string unmet = FindUnmetRequirement(root.scene(), {&root}); !unmet.empty()) {
    Object::Destroy(&root);
    throw ResourceError(m_file + ": " + unmet);
  }
  root.SetActive(m_roots.front().active);
  return root;
}

void Template::InstantiateInto(Scene& scene) const {
  Built built;
  Build(nullptr, &scene, built);
  SceneComposer composer(scene);
  std::string failure;
  try {
    // Composing comes before the check, so that a component in an added part can meet a
    // requirement of the scene file. Only the file's own roots are walked: components inside added
    // parts are not asked to compose in turn.
    Compose(built.roots, composer);
    failure = FindUnmetRequirement(scene, built.roots);
    // Parts have requirements too. They are checked only if the file's own are met, and the
    // message names the part's file as well.
    for (const auto& part : composer.parts())
      if (failure.empty())
        if (const std::string unmet = FindUnmetRequirement(scene, {part.root}); !unmet.empty())
          failure = part.file + ": " + unmet;
  } catch (const std::exception& e) {
    // Kept as text so that exceptions and unmet requirements share the clean-up below.
    failure = e.what();
  }
  if (!failure.empty()) {
    for (GameObject* root : built.roots) Object::Destroy(root);
    composer.DestroyParts();
    throw ResourceError(m_file + ": " + failure);
  }
  // Reached only when every check has passed. Roots take their authored state in file order; added
  // parts are not touched here.
  for (size_t i = 0; i < built.roots.size(); ++i) built.roots[i]->SetActive(built.active[i]);
}

SceneComposer::Part SceneComposer::Add(const Template& part) {
  // The part is recorded only after it is built, so a build that throws leaves no entry behind.
  // Its root is handed over inactive, together with the state its file asks for.
  GameObject& root = part.BuildInactive(nullptr, &m_scene);
  m_parts.push_back({&root, part.m_file, part.m_roots.front().active});
  return m_parts.back();
}

void SceneComposer::DestroyParts() {
  for (const Part& part : m_parts) Object::Destroy(part.root);
  // Forgets the destroyed roots, so a second call does nothing.
  m_parts.clear();
}

}  // namespace Platform
