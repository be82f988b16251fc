/*
 * Connects component classes to the names used in scene and template files. Each Fields method
 * fills a FieldList with pairs of a field name and either a member or a function that applies a
 * JSON value, and RegisterInterfaceComponents gives each class its name in the shared registry.
 * Plain members are listed directly, while fields that need a setter, a conversion or a side
 * effect use a lambda that reads the JSON through Value. Bad input is reported by throwing
 * FieldError. The name strings are part of the file format, so changing one breaks the files that
 * use it.
 */
#include "platform/ui/InterfaceComponents.h"

#include "platform/animation/Animator.h"
#include "platform/animation/CanvasFade.h"
#include "platform/animation/EnterFromRight.h"
#include "platform/animation/OnOffAnimation.h"
#include "platform/animation/ScaleAnimation.h"
#include "platform/animation/VolumeFade.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/layout/Camera.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/CanvasScaler.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/FieldCodecs.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/OnOffEvent.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Platform {

namespace {

// Reads one value for the lambdas below, which receive no FieldContext. The context made here is
// dropped on return, so use this only for types whose codec needs nothing from it. A codec's
// exception passes through before the component is touched.
template <class V>
V Value(const nlohmann::json& j) {
  V value{};
  FieldContext unused;
  FieldCodec<V>::Read(j, value, unused);
  return value;
}

// Adds the fields inherited from Graphic. It is a template because a FieldList is typed on the
// concrete component, so the lambdas must take a T& and not a Graphic&.
template <class T>
void GraphicFields(FieldList<T>& f) {
  f.Add("color", [](T& g, const nlohmann::json& j) { g.color = Value<Color>(j); });
  f.Add("raycastTarget", [](T& g, const nlohmann::json& j) { g.raycastTarget = Value<bool>(j); });
}

// The shared field of the selectable controls; each control's Fields calls it before adding its
// own.
template <class T>
void SelectableFields(FieldList<T>& f) {
  f.Add("interactable", [](T& s, const nlohmann::json& j) { s.interactable = Value<bool>(j); });
}

// Timing fields shared by the show and hide animations. T needs public or otherwise reachable
// duration, delay and curve members; the animated target differs by class, so each adds its own.
template <class T>
void ShowHideFields(FieldList<T>& f) {
  f.Add("duration", [](T& a, const nlohmann::json& j) { a.duration = Value<float>(j); });
  f.Add("delay", [](T& a, const nlohmann::json& j) { a.delay = Value<float>(j); });
  f.Add("curve", [](T& a, const nlohmann::json& j) { a.curve = Value<AnimationCurve>(j); });
}

}  // namespace

// A pool entry: { "name": "Message", "template": "Prefabs/Message", "count": 8 }.
template <>
struct FieldCodec<ObjectPool::Entry> {
  static void Read(const nlohmann::json& j, ObjectPool::Entry& out, FieldContext& context) {
    // Checking both keys first gives the author a FieldError that shows the expected form; at() on
    // a missing key would throw the JSON library's own exception instead.
    if (!j.is_object() || !j.contains("name") || !j.contains("template"))
      throw FieldError("expects { \"name\", \"template\", \"count\" }");
    FieldCodec<std::string>::Read(j.at("name"), out.name, context);
    FieldCodec<std::string>::Read(j.at("template"), out.templatePath, context);
    // Without "count" the entry keeps the value it came with, which is 1 for a fresh Entry.
    if (j.contains("count")) FieldCodec<int>::Read(j.at("count"), out.count, context);
    // Zero is allowed: nothing is made in advance, and the pool makes an instance when one is
    // asked for.
    if (out.count < 0) throw FieldError("expects a count that is not negative");
  }
};

// Each value goes through its setter, so whatever the box does on a change also happens while a
// template loads. Rotation is a single number, whereas scale takes three.
void RectTransform::Fields(FieldList<RectTransform>& f) {
  f.Add("anchorMin", [](RectTransform& r, const nlohmann::json& j) { r.SetAnchorMin(Value<Vector2>(j)); });
  f.Add("anchorMax", [](RectTransform& r, const nlohmann::json& j) { r.SetAnchorMax(Value<Vector2>(j)); });
  f.Add("pivot", [](RectTransform& r, const nlohmann::json& j) { r.SetPivot(Value<Vector2>(j)); });
  f.Add("anchoredPosition",
        [](RectTransform& r, const nlohmann::json& j) { r.SetAnchoredPosition(Value<Vector2>(j)); });
  f.Add("sizeDelta", [](RectTransform& r, const nlohmann::json& j) { r.SetSizeDelta(Value<Vector2>(j)); });
  f.Add("localScale", [](RectTransform& r, const nlohmann::json& j) { r.SetLocalScale(Value<Vector3>(j)); });
  f.Add("localRotation", [](RectTransform& r, const nlohmann::json& j) { r.SetLocalRotation(Value<float>(j)); });
}

// QM_FIELD lists a member under its own name, so renaming the member also renames the field in the
// files.
void Canvas::Fields(FieldList<Canvas>& f) {
  QM_FIELD(f, renderMode);
  QM_FIELD(f, worldCamera);
  QM_FIELD(f, sortingLayerName);
  QM_FIELD(f, sortingOrder);
  QM_FIELD(f, overrideSorting);
}

void CanvasScaler::Fields(FieldList<CanvasScaler>& f) {
  QM_FIELD(f, uiScaleMode);
  QM_FIELD(f, scaleFactor);
  QM_FIELD(f, referenceResolution);
  QM_FIELD(f, matchWidthOrHeight);
}

// "type" and "imageType" write the same member, so if a template gives both, the one applied last
// stands.
void Image::Fields(FieldList<Image>& f) {
  GraphicFields(f);
  QM_FIELD(f, sprite);
  QM_FIELD(f, type);
  // The same field under a name that a template can write beside the component's own "type".
  f.Add("imageType", &Image::type);
  QM_FIELD(f, preserveAspect);
  QM_FIELD(f, fillCenter);
}

void Text::Fields(FieldList<Text>& f) {
  GraphicFields(f);
  // The string goes through SetText, unlike the members below, which are written directly.
  f.Add("text", [](Text& t, const nlohmann::json& j) { t.SetText(Value<std::string>(j)); });
  QM_FIELD(f, font);
  QM_FIELD(f, fontSize);
  QM_FIELD(f, fontStyle);
  QM_FIELD(f, alignment);
  QM_FIELD(f, lineSpacing);
  QM_FIELD(f, supportRichText);
  QM_FIELD(f, horizontalOverflow);
  QM_FIELD(f, resizeTextForBestFit);
  QM_FIELD(f, resizeTextMinSize);
  QM_FIELD(f, resizeTextMaxSize);
}

void CanvasGroup::Fields(FieldList<CanvasGroup>& f) {
  QM_FIELD(f, alpha);
  QM_FIELD(f, interactable);
  QM_FIELD(f, blocksRaycasts);
  QM_FIELD(f, ignoreParentGroups);
}

void Button::Fields(FieldList<Button>& f) {
  SelectableFields(f);
  // Builds one setter per state colour. The member pointer is captured by value because the stored
  // function outlives this call; `f` is captured by reference because it is used only while Fields
  // runs.
  const auto state = [&f](const char* name, Color Button::*color) {
    f.Add(name, [color](Button& b, const nlohmann::json& j) {
      b.*color = Value<Color>(j);
      // Naming any state colour switches tinting on, so a template needs no separate flag. One
      // that names none leaves colorTint as it was.
      b.colorTint = true;
    });
  };
  state("normalColor", &Button::normalColor);
  state("highlightedColor", &Button::highlightedColor);
  state("pressedColor", &Button::pressedColor);
  state("disabledColor", &Button::disabledColor);
}

void Toggle::Fields(FieldList<Toggle>& f) {
  SelectableFields(f);
  // Writes the member itself, so no setter runs and no listener is told while the template loads.
  f.Add("isOn", &Toggle::m_isOn);
}

// The range and the value are stored as given, without checking one against another. That keeps
// the order of the fields free: a value of 50 may arrive before a maxValue of 100 without being
// cut to an older range.
void Slider::Fields(FieldList<Slider>& f) {
  SelectableFields(f);
  f.Add("minValue", &Slider::m_min);
  f.Add("maxValue", &Slider::m_max);
  f.Add("wholeNumbers", &Slider::m_wholeNumbers);
  f.Add("value", &Slider::m_value);
  QM_FIELD(f, fillRect);
  QM_FIELD(f, handleRect);
}

void ScrollRect::Fields(FieldList<ScrollRect>& f) {
  QM_FIELD(f, content);
  QM_FIELD(f, viewport);
  QM_FIELD(f, horizontal);
  QM_FIELD(f, vertical);
  QM_FIELD(f, scrollSensitivity);
  QM_FIELD(f, scrollEasing);
}

void InputField::Fields(FieldList<InputField>& f) {
  SelectableFields(f);
  QM_FIELD(f, textComponent);
  QM_FIELD(f, placeholder);
  QM_FIELD(f, characterLimit);
  QM_FIELD(f, contentType);
  // Loading the starting text must not look like typing, so onValueChanged is not raised. The
  // setter is still used, because the shown text and the placeholder depend on the content.
  f.Add("text", [](InputField& i, const nlohmann::json& j) { i.SetTextWithoutNotify(Value<std::string>(j)); });
}

void Dropdown::Fields(FieldList<Dropdown>& f) {
  SelectableFields(f);
  QM_FIELD(f, captionText);
  QM_FIELD(f, itemHeight);
  f.Add("options", [](Dropdown& d, const nlohmann::json& j) {
    // The authored list replaces the options already there and does not add to them, so applying
    // the field twice leaves no duplicates.
    d.m_options.clear();
    // A template gives only the captions; the second part of each option stays null.
    for (const std::string& text : Value<std::vector<std::string>>(j)) d.m_options.push_back({text, nullptr});
  });
  // Stored without a check against the options, so it can be applied before or after them.
  f.Add("value", &Dropdown::m_value);
}

void OnOffEvent::Fields(FieldList<OnOffEvent>& f) { QM_FIELD(f, on); }

// Reads its entries with the FieldCodec<ObjectPool::Entry> specialisation above, which has to be
// declared before the first use that would instantiate it.
void ObjectPool::Fields(FieldList<ObjectPool>& f) { QM_FIELD(f, templates); }

void AudioSource::Fields(FieldList<AudioSource>& f) {
  QM_FIELD(f, clip);
  QM_FIELD(f, loop);
  QM_FIELD(f, playOnAwake);
  QM_FIELD(f, volume);
  QM_FIELD(f, mute);
  // "Mixer/Group", e.g. "Default/Music".
  f.Add("output", [](AudioSource& s, const nlohmann::json& j) {
    const std::string path = Value<std::string>(j);
    // Only the first slash separates the names: "Default/Music" gives mixer "Default" and group
    // "Music", while "A/B/C" looks for group "B/C" in mixer "A".
    const size_t slash = path.find('/');
    AudioMixer* mixer = AudioMixer::Find(path.substr(0, slash));
    // Without a slash, the whole string was looked up as a mixer, but the group stays null, so a
    // mixer name alone is refused like an unknown one.
    AudioMixerGroup* group = mixer && slash != std::string::npos ? mixer->FindGroup(path.substr(slash + 1)) : nullptr;
    if (!group) throw FieldError("names no mixer group \"" + path + "\" (expects \"Mixer/Group\")");
    // Reached only when the group was found, so a failed lookup leaves the earlier output in
    // place. The mixers must exist before templates that name them are read.
    s.outputAudioMixerGroup = group;
  });
}

void Animator::Fields(FieldList<Animator>& f) {
  QM_FIELD(f, clip);
  QM_FIELD(f, speed);
}

void CanvasFade::Fields(FieldList<CanvasFade>& f) {
  ShowHideFields(f);
  QM_FIELD(f, target);
}

void VolumeFade::Fields(FieldList<VolumeFade>& f) {
  ShowHideFields(f);
  QM_FIELD(f, target);
}

void ScaleAnimation::Fields(FieldList<ScaleAnimation>& f) {
  ShowHideFields(f);
  QM_FIELD(f, target);
}

// It has only the timing fields; unlike the fades above, no target is authored.
void EnterFromRight::Fields(FieldList<EnterFromRight>& f) { ShowHideFields(f); }

// A component can be written in a file only if it is listed here, so a new class needs a line here
// as well as its Fields.
void RegisterInterfaceComponents() {
  ComponentRegistry& r = ComponentRegistry::Shared();
  r.Register<RectTransform>("RectTransform");
  r.Register<Canvas>("Canvas");
  r.Register<CanvasScaler>("CanvasScaler");
  r.Register<Camera>("Camera");
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<CanvasGroup>("CanvasGroup");
  // RectMask2D declares no Fields method; a component with nothing to author is registered in the
  // same way.
  r.Register<RectMask2D>("RectMask2D");
  r.Register<Button>("Button");
  r.Register<Toggle>("Toggle");
  r.Register<Slider>("Slider");
  r.Register<ScrollRect>("ScrollRect");
  r.Register<InputField>("InputField");
  r.Register<Dropdown>("Dropdown");
  r.Register<OnOffEvent>("OnOffEvent");
  r.Register<ObjectPool>("ObjectPool");
  r.Register<AudioSource>("AudioSource");
  r.Register<Animator>("Animator");
  r.Register<CanvasFade>("CanvasFade");
  r.Register<VolumeFade>("VolumeFade");
  r.Register<ScaleAnimation>("ScaleAnimation");
  r.Register<EnterFromRight>("EnterFromRight");
  r.Register<OnOffAnimation>("OnOffAnimation");
}

}  // namespace Platform
