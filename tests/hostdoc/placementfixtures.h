// Test doubles of the placement: an object writer whose records carry a payload in
// every head form, a scripted host window that records its messages, and a main story
// with anchored items assembled into a host document.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blockfixtures.h"
#include "editfixtures.h"
#include "hostdoc/assemble.h"
#include "hostdoc/finishblocks.h"
#include "hostdoc/examine/verify.h"
#include "hostdoc/objectrecord.h"
#include "hostdoc/placement.h"
#include "hostdoc/records.h"
#include "platform/globalmem.h"
#include "storyfixtures.h"

namespace pfx {

using namespace qo;

// Records of kind 32768 whose payload is a picture record of pictureSize bytes (the
// first picture byte the object's id), in the three head forms; other kinds give none.
class PayloadObjects : public bfx::HeadOnlyObjects {
 public:
  static u32 HeadOf(u32 form) {
    return form == 0 ? block_object::kHeadSize : form == 1 ? block_frame::kHeadSize : page_item::kHeadSize;
  }
  u32 MeasureObjectRecord(CObject& o, u32 form) override {
    if (o.hostKind != host_kind::kPicture && o.hostKind != host_kind::kSignatureLine) return 0;
    return HeadOf(form) + static_cast<u32>(picture_record::kHeadSize) + o.pictureSize;
  }
  u8* WriteObjectRecord(u8* out, CObject& o, u32 form) override {
    const u32 size = MeasureObjectRecord(o, form);
    if (size == 0) return out;
    const u32 head = HeadOf(form);
    if (form == 0) {
      StoreU16(out + block_object::kObjectType, o.hostKind);
      StoreU16(out + block_object::kScaleX, o.scaleX);
      StoreU16(out + block_object::kScaleY, o.scaleY);
      StoreU32(out + block_object::kDataLength, size - head);
    } else if (form == 1) {
      StoreU16(out + block_frame::kKind, o.hostKind);
      StoreU16(out + block_frame::kScaleX, o.scaleX);
      StoreU16(out + block_frame::kScaleY, o.scaleY);
      StoreU32(out + block_frame::kDataLength, size - head);
    } else {
      StoreU16(out + page_item::kKind, o.hostKind);
    }
    u8* picture = out + head;
    std::memset(picture, 0, picture_record::kHeadSize);
    StoreU16(picture + picture_record::kMagic, picture_record::kMagicValue);
    StoreU32(picture + picture_record::kLength, size - head);
    StoreU16(picture + picture_record::kScaleX, o.scaleX);
    StoreU16(picture + picture_record::kScaleY, o.scaleY);
    std::memset(picture + picture_record::kHeadSize, 0xAB, o.pictureSize);
    if (o.pictureSize) picture[picture_record::kHeadSize] = static_cast<u8>(o.id);
    ++written[form];
    return out + size;
  }
  u32 written[3] = {};
};

inline std::shared_ptr<CObject> Picture(u32 id, i32 width, i32 height, u32 payload = 4) {
  auto o = std::make_shared<CObject>();
  o->id = id;
  o->hostKind = host_kind::kPicture;
  o->widthTwips = width;
  o->heightTwips = height;
  o->pictureSize = payload;
  return o;
}

// A top-level item at left/top of width x height, anchored at p.
inline std::shared_ptr<CFIShape> Floating(i32 left, i32 top, i32 width, i32 height, u32 p) {
  auto s = std::make_shared<CFIShape>();
  s->level = 1;
  s->left = left;
  s->top = top;
  s->right = left + width;
  s->bottom = top + height;
  s->anchorPosition = p;
  s->flags |= item_flag::kDrawingML;
  return s;
}

// One message as the window received it: the record lParam pointed to (the sizes the
// messages use) and, for 1300, the document.
struct Message {
  u32 message;
  uintptr_t wParam;
  fx::Bytes record;
};

// A host window that records every message and answers from a script: a result per
// message (1 unless told), and for 1300 a queue of {width, height} it lays the text
// out at (the rectangle's right and bottom).
struct ScriptedWindow {
  std::vector<Message> messages;
  std::map<u32, intptr_t> results;
  std::deque<std::pair<i32, i32>> measures;
  i32 clientWidth = 800, clientHeight = 600;
  std::vector<std::pair<i32, i32>> resizes;
  u32 dpi = 96;
  ZV_HWND handle = nullptr;

  ScriptedWindow() {
    ZvHostWindowOps ops{};
    ops.send = [](void* c, uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
      auto& self = *static_cast<ScriptedWindow*>(c);
      Message rec{m, w, {}};
      const u8* p = reinterpret_cast<const u8*>(l);
      const size_t size = m == 1625 ? 72 : m == 1908 ? 8 : m == 36 ? 40 : m == 1301 ? 16 : m == 1300 ? 16 : 0;
      if (p && size) rec.record.assign(p, p + size);
      if (m == 1300) {
        auto* r = reinterpret_cast<ZvRect*>(l);
        if (!self.measures.empty()) {
          r->right = r->left + self.measures.front().first;
          r->bottom = r->top + self.measures.front().second;
          self.measures.pop_front();
        }
      }
      self.messages.push_back(std::move(rec));
      const auto it = self.results.find(m);
      return it == self.results.end() ? 1 : it->second;
    };
    ops.getClientRect = [](void* c, ZvRect* r) -> int {
      auto& self = *static_cast<ScriptedWindow*>(c);
      *r = {0, 0, self.clientWidth, self.clientHeight};
      return 1;
    };
    ops.getWindowRect = ops.getClientRect;
    ops.setClientSize = [](void* c, int32_t w, int32_t h) -> int {
      auto& self = *static_cast<ScriptedWindow*>(c);
      self.resizes.emplace_back(w, h);
      self.clientWidth = w;
      self.clientHeight = h;
      return 1;
    };
    ops.dpi = [](void* c) -> uint32_t { return static_cast<ScriptedWindow*>(c)->dpi; };
    handle = ZV_RegisterHostWindow(&ops, this);
  }
  ~ScriptedWindow() { ZV_UnregisterHostWindow(handle); }
  ScriptedWindow(const ScriptedWindow&) = delete;
  ScriptedWindow& operator=(const ScriptedWindow&) = delete;
  HWND Hwnd() const { return reinterpret_cast<HWND>(handle); }

  std::vector<std::pair<u32, uintptr_t>> Sequence() const {
    std::vector<std::pair<u32, uintptr_t>> out;
    for (const auto& m : messages) out.emplace_back(m.message, m.wParam);
    return out;
  }
};

// A main story "Anchor one.\nAnchor two." (two paragraphs, the second from 13) with its
// items, in one section of the default page, assembled by the placement.
struct PlacedDocument {
  AssemblyContext context;
  PayloadObjects objects;

  PlacedDocument() {
    context.docData.EnableTail();
    context.objectWriter = &objects;
    SectionRecord section;
    InitSectionRecord(section);
    ClampSectionMargins(section, 0);
    context.sections.push_back(std::move(section));
  }

  // The blocks of the story with these items anchored in it.
  void Story(const std::vector<std::shared_ptr<CFIShape>>& items, const std::u16string& text = u"Anchor one.\nAnchor two.") {
    sfx::RecordingOwner owner(kStoryMain);
    StoryBuilder s(&owner);
    s.charFormats = {sfx::Font(-200)};
    const size_t cut = text.find(u'\n');
    sfx::Write(s, text.substr(0, cut + 1), sfx::Attrs());
    sfx::Mark(s);
    if (cut != std::u16string::npos) sfx::Write(s, text.substr(cut + 1), sfx::Attrs());
    sfx::Mark(s);
    s.FinishLastParagraph();
    s.sections = {{1, 1, s.TextLength()}};
    s.items = items;
    ConvertStoryToBlocks(s, context.mainBlocks, MakeBlockWriteContext(context));
  }

  // The assembled document, verified.
  fx::Bytes Build() {
    BuildHostDocument(context);
    const u8* p = context.result.Bytes();
    fx::Bytes doc(p, p + context.result.Size());
    std::string findings;
    for (const auto& f : VerifyHostDocument(doc.data(), doc.size())) findings += f.Text() + "\n";
    EXPECT_TRUE(findings.empty()) << findings;
    return doc;
  }
};

}  // namespace pfx
