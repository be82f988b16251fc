/*
 * Looks up a skin by name and applies it to a view: sprites, colours and text style first, then
 * side of the screen, size and decoration. The Create overloads share CreateView, which handles
 * the lookup, the margin and the missing-box case before the styling callback runs. LightCreate
 * for text goes through the same StyleText and SizeTextView, so its height agrees with the one
 * Create gives. Views may come from a pool, so parts a skin does not use are switched off and not
 * assumed to be off.
 */
#include "display/MessagesCreator.h"

#include <algorithm>
#include <cmath>

#include "display/Legibility.h"
#include "display/SkinAnimation.h"
#include "display/SkinFields.h"
#include "platform/Log.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Quillmark {

namespace {

Margin MarginOf(const CoreSkin& skin) {
  return {static_cast<float>(skin.topMargin), static_cast<float>(skin.bottomMargin),
          static_cast<float>(skin.horizontalMargin)};
}

void WarnUnknownSkin(const std::string& skinName) {
  Platform::Log::Warning("There is no skin named " + skinName + ".");
}

void WarnNoBox(const Platform::GameObject& obj) {
  Platform::Log::Warning(obj.name + " has no RectTransform", obj.name);
}

// Must run before SizeTextView, because the preferred width and height depend on the font, size
// and line spacing set here.
void StyleText(Platform::Text& text, const std::string& content, const Skin& skin) {
  // Coloured words stay readable on the skin's bubble (a skin without a bubble is read on the dark scenery).
  const bool bubble = skin.backgroundColor.a > 0.5f;
  text.SetText(WithLegibleColors(content, bubble ? skin.backgroundColor : Platform::Color{0.08f, 0.08f, 0.1f, 1}));
  text.font = skin.font;
  text.material = skin.textMaterial;
  text.fontStyle = skin.style;
  text.fontSize = skin.size;
  text.lineSpacing = skin.lineSpacing;
  text.alignment = skin.textAnchor;
  text.color = skin.textColor;
}

// Widths, then heights from the text wrapped at its box's width; best fit between size − 4 and size.
// A skin that fits its text narrows the bubble to a text that fits on one line; the height is the
// same either way, so measuring a saved conversation gives what the live views show.
float SizeTextView(Platform::RectTransform& box, Platform::Text& text, const Skin& skin, int32_t parentWidth) {
  const float paddings = static_cast<float>(skin.leftPadding + skin.rightPadding);
  float width = skin.widthFactor * static_cast<float>(parentWidth);
  // With a factor of 0.8 and a parent of 1000 the bubble may be 800 wide. A text 300.2 wide with
  // paddings of 40 narrows it to 301 + 1 + 40 = 342, leaving the text box 302, a little more than
  // the text needs.
  if (skin.fitToText) width = std::min(width, std::ceil(text.preferredWidth()) + 1 + paddings);
  box.SetWidth(width);
  Platform::RectTransform& textBox = text.rectTransform();
  textBox.SetWidth(width - paddings);
  // Read only after the text box has its width, since the wrapping decides the height.
  const float preferred = text.preferredHeight();
  box.SetHeight(preferred + static_cast<float>(skin.topPadding + skin.bottomPadding));
  text.resizeTextForBestFit = true;
  text.resizeTextMinSize = skin.size - 4;
  text.resizeTextMaxSize = skin.size;
  return preferred;
}

void PlaceDecoration(Platform::GameObject& obj, const Skin& skin, Margin& margin) {
  Platform::GameObject* extra = obj.FindChild("Extra");
  if (!extra) return;
  auto* image = extra->GetComponentInChildren<Platform::Image>(true);
  // The view may still show the decoration of an earlier skin, so a skin without one has to
  // disable the image. The margin is left alone.
  if (!skin.extra) {
    if (image) image->SetEnabled(false);
    return;
  }
  if (image) {
    image->SetEnabled(true);
    image->sprite = skin.extra;
    image->color = skin.extraColor;
    image->material = skin.extraMaterial;
    image->rectTransform().SetLocalRotation(static_cast<float>(skin.zRotation));
  }
  auto* box = extra->GetComponent<Platform::RectTransform>();
  if (!box) return;
  // The decoration's vertical offset is yPadding, and up is positive. With a height of 30 and a
  // yPadding of 10, one at the bottom reaches 20 below the view and one at the top 40 above it;
  // that reach is what the margin grows by when affectMargin is set.
  const float below = skin.extraSize.y - static_cast<float>(skin.yPadding);
  const float above = skin.extraSize.y + static_cast<float>(skin.yPadding);
  switch (skin.extraAnchor) {
    case ExtraAnchor::BottomRight:
      // The pivot is the decoration's top edge and the anchor the view's bottom edge, so it hangs
      // below the view. The top cases mirror this.
      box->SetPivot({1, 1});
      box->SetAnchors({1, 0}, {1, 0});
      if (skin.affectMargin) margin.bottom += below;
      break;
    case ExtraAnchor::BottomLeft:
      box->SetPivot({0, 1});
      box->SetAnchors({0, 0}, {0, 0});
      if (skin.affectMargin) margin.bottom += below;
      break;
    case ExtraAnchor::TopRight:
      box->SetPivot({1, 0});
      box->SetAnchors({1, 1}, {1, 1});
      if (skin.affectMargin) margin.top += above;
      break;
    case ExtraAnchor::TopLeft:
      box->SetPivot({0, 0});
      box->SetAnchors({0, 1}, {0, 1});
      if (skin.affectMargin) margin.top += above;
      break;
  }
  box->SetAnchoredPosition({static_cast<float>(skin.xPadding), static_cast<float>(skin.yPadding)});
  box->SetSizeDelta(skin.extraSize);
}

// A picture without width gets ratio 0, and so height 0, where a division would give no usable
// number.
float Ratio(const Platform::Sprite& picture) {
  return picture.width > 0 ? static_cast<float>(picture.height) / static_cast<float>(picture.width) : 0;
}

// What a text and a picture view share: the skin found by name (an unknown one leaves the view
// untouched with a zero margin), its margin, and the view's box (null when it has none, after a
// warning); `dress` then styles and sizes the view with the skin.
template <class SkinType, class Dress>
Platform::RectTransform* CreateView(Platform::GameObject& obj, const SkinType* skin, const std::string& skinName,
                                    Margin& margin, Dress dress) {
  margin = {};
  auto* box = obj.GetComponent<Platform::RectTransform>();
  if (!skin) {
    WarnUnknownSkin(skinName);
    // The box is returned even though nothing was styled, so a non-null result does not prove the
    // skin exists.
    return box;
  }
  // Set before the box is checked, so a view without a box still reports its skin's margin.
  margin = MarginOf(*skin);
  if (!box) {
    WarnNoBox(obj);
    return nullptr;
  }
  dress(*box, *skin);
  return box;
}

// A framed skin (a sliced image) holds the picture in the view's first child, inside its borders;
// otherwise the view's own image is the picture.
void SizePictureView(Platform::GameObject& obj, Platform::RectTransform& box, Platform::Image& image,
                     const PictureSkin& skin, const std::shared_ptr<const Platform::Sprite>& picture,
                     int32_t parentWidth) {
  // Without a picture the ratio is 0: a framed view is then only as high as its borders, a plain
  // one has no height.
  const float ratio = picture ? Ratio(*picture) : 0;
  const float w = skin.widthFactor * static_cast<float>(parentWidth);
  Platform::Image* inner = nullptr;
  if (obj.childCount() > 0) inner = obj.GetChild(0).GetComponent<Platform::Image>();
  if (skin.image) {
    image.sprite = skin.image;
    image.material = skin.frameMaterial;
    image.type = Platform::ImageType::Sliced;
    // Turns border pixels into layout units at 100 pixels per unit: a sprite with 200 gives unit
    // 2, so a border of 40 pixels takes 20.
    const float unit = skin.image->pixelsPerUnit * 0.01f;
    const Platform::SpriteBorder& b = skin.image->border;
    const float left = b.left / unit, bottom = b.bottom / unit, right = b.right / unit, top = b.top / unit;
    box.SetWidth(w);
    if (inner) {
      inner->SetEnabled(true);
      inner->sprite = picture;
      inner->material = skin.material;
      Platform::RectTransform& innerBox = inner->rectTransform();
      innerBox.SetWidth(w - (left + right));
      innerBox.SetHeight(ratio * (w - (left + right)));
      // Centres the picture between unequal borders, for a child placed from its centre: left 20
      // and right 10 shift it 5 to the right.
      innerBox.SetAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
      box.SetHeight(bottom + top + innerBox.rect().height);
    } else {
      // The same height as with an inner image, computed directly because there is no child to
      // measure.
      box.SetHeight(bottom + top + ratio * (w - (left + right)));
    }
  } else {
    image.sprite = picture;
    image.material = skin.material;
    image.type = Platform::ImageType::Simple;
    // The child may still hold the picture of an earlier framed skin and would be drawn over this
    // one.
    if (inner) inner->SetEnabled(false);
    box.SetWidth(w);
    box.SetHeight(ratio * w);
  }
}

}  // namespace

void MessagesCreator::Fields(Platform::FieldList<MessagesCreator>& fields) {
  fields.Add("messageSkins", &MessagesCreator::m_messageSkins);
  fields.Add("pictureSkins", &MessagesCreator::m_pictureSkins);
}

// The first skin wins if a name occurs twice. The pointer leads into m_messageSkins, so adding or
// removing skins through messageSkins() can leave it dangling.
const Skin* MessagesCreator::LoadTextSkin(std::string_view name) const {
  for (const Skin& skin : m_messageSkins)
    if (skin.name == name) return &skin;
  return nullptr;
}

const PictureSkin* MessagesCreator::LoadPictureSkin(std::string_view name) const {
  for (const PictureSkin& skin : m_pictureSkins)
    if (skin.name == name) return &skin;
  return nullptr;
}

// Pivot and anchors get the same point, so a right-hand view has its right edge on the parent's
// right edge and grows leftward as it widens. Any anchor other than Left or Right is centred.
void MessagesCreator::CoreSetup(Platform::RectTransform& box, const CoreSkin& skin, bool animate) const {
  Platform::Vector2 side{0.5f, 0.5f};
  if (skin.anchor == Anchor::Right) side = {1, 0.5f};
  if (skin.anchor == Anchor::Left) side = {0, 0.5f};
  box.SetPivot(side);
  box.SetAnchors(side, side);
  if (!animate) return;
  for (const CoreSkin::Animation& animation : skin.animations) {
    // An animation without settings is skipped silently; only an unknown type is worth a warning.
    if (!animation.settings) continue;
    if (SkinAnimation* attached = AddSkinAnimation(box.gameObject(), animation.type))
      attached->Initialize(*animation.settings);
    else
      Platform::Log::Warning("There is no skin animation named " + animation.type + "; it is skipped",
                             box.gameObject().name);
  }
}

Platform::RectTransform* MessagesCreator::Create(Platform::GameObject& obj, const std::string& content,
                                                 const std::string& skinName, int32_t parentWidth, Margin& margin,
                                                 bool animate) const {
  return CreateView(obj, LoadTextSkin(skinName), skinName, margin, [&](Platform::RectTransform& box, const Skin& skin) {
    auto* bubble = obj.GetComponent<Platform::Image>();
    auto* text = obj.GetComponentInChildren<Platform::Text>(true);
    // Checked before anything is changed, so a view missing a part is not left half styled.
    // CreateView still returns its box, with the skin's margin.
    if (!bubble || !text) return Platform::Log::Warning("Image or Text is missing !", obj.name);
    bubble->sprite = skin.sprite;
    bubble->color = skin.backgroundColor;
    bubble->material = skin.material;
    StyleText(*text, content, skin);
    CoreSetup(box, skin, animate);
    const float preferred = SizeTextView(box, *text, skin, parentWidth);
    Platform::RectTransform& textBox = text->rectTransform();
    // extraHeight enlarges the text box alone. The bubble's height was already fixed from the
    // preferred height and the paddings.
    textBox.SetHeight(preferred + static_cast<float>(skin.extraHeight));
    // Halved in integer arithmetic (toward zero), as the layout of every skin was drawn with.
    textBox.SetAnchoredPosition({static_cast<float>((skin.leftPadding - skin.rightPadding) / 2),
                                 static_cast<float>((skin.topPadding - skin.bottomPadding) / 2)});
    // Adds to the margin that CreateView has filled in from the skin, so it cannot run before
    // that.
    PlaceDecoration(obj, skin, margin);
  });
}

Platform::RectTransform* MessagesCreator::Create(Platform::GameObject& obj,
                                                 const std::shared_ptr<const Platform::Sprite>& picture,
                                                 const std::string& skinName, int32_t parentWidth, Margin& margin,
                                                 bool animate) const {
  return CreateView(obj, LoadPictureSkin(skinName), skinName, margin,
                    [&](Platform::RectTransform& box, const PictureSkin& skin) {
                      auto* image = obj.GetComponent<Platform::Image>();
                      if (!image) return Platform::Log::Warning("Image is missing !", obj.name);
                      CoreSetup(box, skin, animate);
                      SizePictureView(obj, box, *image, skin, picture, parentWidth);
                    });
}

// Needs a RectTransform and a Text but no Image, so a bare measuring object is enough. It does
// change that object's text, style and size. The margin is already the skin's when a missing box
// or text makes it return 0.
float MessagesCreator::LightCreate(Platform::GameObject& obj, const std::string& content, const std::string& skinName,
                                   int32_t parentWidth, Margin& margin) const {
  margin = {};
  const Skin* skin = LoadTextSkin(skinName);
  if (!skin) {
    WarnUnknownSkin(skinName);
    return 0;
  }
  margin = MarginOf(*skin);
  auto* box = obj.GetComponent<Platform::RectTransform>();
  if (!box) {
    WarnNoBox(obj);
    return 0;
  }
  auto* text = obj.GetComponentInChildren<Platform::Text>(true);
  if (!text) {
    Platform::Log::Warning("Image or Text is missing !", obj.name);
    return 0;
  }
  StyleText(*text, content, *skin);
  SizeTextView(*box, *text, *skin, parentWidth);
  return box->rect().height;
}

float MessagesCreator::LightCreate(const Platform::Sprite& picture, const std::string& skinName, int32_t parentWidth,
                                   Margin& margin) const {
  margin = {};
  const PictureSkin* skin = LoadPictureSkin(skinName);
  if (!skin) {
    WarnUnknownSkin(skinName);
    return 0;
  }
  margin = MarginOf(*skin);
  // A factor of 0.5, a parent of 800 and a 400 by 300 picture give 400 * 0.75 = 300.
  return skin->widthFactor * static_cast<float>(parentWidth) * Ratio(picture);
}

// Looks the creator up on each call. With no creator or no such text skin the answer is false;
// picture skins are not searched.
bool MessagesCreator::IsNarration(std::string_view skin) {
  const auto* messages = Platform::FindObjectOfType<MessagesCreator>(true);
  const Skin* found = messages ? messages->LoadTextSkin(skin) : nullptr;
  return found && found->anchor == Anchor::Center;
}

}  // namespace Quillmark
