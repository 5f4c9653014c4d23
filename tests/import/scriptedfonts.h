// A font service that answers from a script: the faces it has installed, with their
// signatures and glyphs; any other request gets the fallback face, as substitution
// does. Golden outputs of the import use it so they do not depend on the machine.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/fontservice.h"

namespace zvtest {

struct ScriptedFace {
  std::u16string name;
  FONTSIGNATURE signature{};
  std::set<char32_t> glyphs;  // empty: every glyph is there
  u8 charset = 0;
};

class ScriptedFontService : public FontService {
 public:
  std::vector<ScriptedFace> faces;
  std::u16string fallback = u"Scripted Fallback";
  std::vector<std::u16string> requests;  // the face names asked for, in order

  ScriptedFontService& Install(ScriptedFace face) {
    faces.push_back(std::move(face));
    return *this;
  }

  bool Resolve(const FontRequest& request, FontFace& face) override {
    requests.push_back(request.faceName);
    const ScriptedFace* hit = Find(request.faceName);
    face = FontFace{};
    face.faceName = hit ? hit->name : fallback;
    face.file = hit ? std::to_string(hit - faces.data()) : "fallback";
    face.charset = hit ? hit->charset : 0;
    if (hit) face.signature = hit->signature;
    face.outline = true;
    return true;
  }
  bool GetTable(const FontFace&, u32, std::vector<u8>&) override { return false; }
  bool HasGlyph(const FontFace& face, char32_t c) override {
    const ScriptedFace* hit = Find(face.faceName);
    return hit && (hit->glyphs.empty() || hit->glyphs.count(c) != 0);
  }

 private:
  const ScriptedFace* Find(const std::u16string& name) const {
    for (const ScriptedFace& f : faces) {
      if (f.name.size() != name.size()) continue;
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) {
        char16_t a = name[i], b = f.name[i];
        if (a >= u'A' && a <= u'Z') a += 32;
        if (b >= u'A' && b <= u'Z') b += 32;
        same = a == b;
      }
      if (same) return &f;
    }
    return nullptr;
  }
};

// A signature with some Unicode range and the given code-page bits.
inline FONTSIGNATURE Signature(u32 csb0) {
  FONTSIGNATURE s{};
  s.fsUsb[0] = 0x00000003;
  s.fsCsb[0] = csb0;
  return s;
}

}  // namespace zvtest
