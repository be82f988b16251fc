#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Platform {

class GameObject;
class Scene;
struct ComponentType;

// A checked object file: the objects a template (one root) or a scene (several roots) describes.
//
//   object     { "name": "Popup", "tag": "UI", "layer": 5, "active": true,
//                "components": [ { "type": "Counter", "frames": 3, "target": "Popup/Panel" } ],
//                "children": [ object... ] }
//           or { "template": "Prefabs/Button", "name": "Ok" }   (an instance of another template;
//                name, tag, layer and active may be overridden)
//   template   one object;   scene   { "objects": [ object... ] }
//
// A reference field names an object of the same file by path from a root object ("Popup/Panel").
// Everything that can be wrong in the file is found when it is read (ResourceError naming the file,
// the object and the field), so instantiating cannot half-fail on bad data.
class Template {
 public:
  struct Component {
    const ComponentType* type = nullptr;
    nlohmann::json fields;
    std::string where;
  };
  struct Node {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    std::vector<Component> components;
    std::vector<Node> children;
    std::shared_ptr<const Template> instance;  // set for { "template": ... } entries
    bool overridesName = false, overridesTag = false, overridesLayer = false, overridesActive = false;
    std::string where;
  };

  enum class Form { Template, Scene };

  // Reads and checks a parsed file. `file` is used in messages and to find nested templates' cycles.
  static std::shared_ptr<const Template> Parse(const nlohmann::json& document, const std::string& file, Form form);
  // Reads, parses and checks a file.
  static std::shared_ptr<const Template> Read(const std::string& fileOnDisk, Form form);

  // Builds the objects: Awake and OnEnable run once every object exists and references are linked
  // and the components' required collaborators are found in the scene (else ResourceError naming
  // the file, the object and what is missing, and nothing is left built).
  // Under `parent`, or at the root of the active scene when null. Returns the (single) root.
  GameObject& Instantiate(GameObject* parent = nullptr) const;
  // Builds every root object into `scene`, checking required collaborators the same way. Between
  // building and checking, the components that compose (ComponentType::compose) add their parts to
  // the scene, and these parts are checked too; nothing wakes until all of it is met.
  void InstantiateInto(Scene& scene) const;

  const std::string& file() const noexcept { return m_file; }
  const std::vector<Node>& roots() const noexcept { return m_roots; }

 private:
  friend class SceneComposer;
  struct Built;
  void Build(GameObject* parent, Scene* scene, Built& built) const;
  // Builds and links the single root, leaving it inactive (an instance inside another file).
  GameObject& BuildInactive(GameObject* parent, Scene* scene) const;
  static GameObject& MakeObject(const Node& node, GameObject* parent, Scene* scene, Built& built,
                                const std::string& file);
  static void BuildNode(const Node& node, GameObject& object, Built& built, const std::string& file);

  std::string m_file;
  std::vector<Node> m_roots;
};

// What the components of a scene file add to the scene while the file loads: a component whose type
// has `void Compose(SceneComposer&)` builds templates into the scene through Add, after the file's
// own objects exist and before anything wakes. The parts are checked with the file (a missing
// collaborator fails the load, naming the scene file, the template and the object) and stay
// inactive: the composing component wakes its part (`SetActive`) when it wakes itself, at the
// moment it would have instantiated it.
class SceneComposer {
 public:
  struct Part {
    GameObject* root = nullptr;
    std::string file;
    bool active = true;  // what the template's root is once woken
  };

  explicit SceneComposer(Scene& scene) : m_scene(scene) {}
  SceneComposer(const SceneComposer&) = delete;
  SceneComposer& operator=(const SceneComposer&) = delete;

  // Builds the template's single root at the root of the scene, linked and inactive.
  Part Add(const Template& part);
  const std::vector<Part>& parts() const noexcept { return m_parts; }
  // Destroys every part added (the load failed).
  void DestroyParts();

 private:
  Scene& m_scene;
  std::vector<Part> m_parts;
};

}  // namespace Platform
