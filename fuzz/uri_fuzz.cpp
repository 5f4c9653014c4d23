// URI parsing and resolution: a target and two bases from one input, parsed, resolved
// and turned into part names and relative targets.
#include <cstdint>

#include "fuzztext.h"
#include "markup/package/uri.h"

namespace {

// Every position the parser records must lie inside the text it normalised.
void CheckRecord(const std::u16string& text, const qo::UriRecord& r) {
  const u64 n = text.size();
  if (r.totalLength > n || r.mainLength > n) __builtin_trap();
  // The sum is formed in 64 bits because a 32-bit one could wrap: 0xFFFFFFFF plus 2 would come out
  // as 1 and pass.
  if (u64{r.pathStart} + r.pathLength > n) __builtin_trap();
  if (u64{r.queryStart} + r.queryLength > n) __builtin_trap();
  if (u64{r.fragmentStart} + r.fragmentLength > n) __builtin_trap();
  if (u64{r.authorityMark} + r.hostLength > n) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const u8 options = data[0];
  auto parts = zvfuzz::Split(zvfuzz::Text(data + 1, size - 1, options & 0x80), 3);
  std::u16string target = parts[0], base1 = parts[1], base2 = parts[2];

  qo::UriRecord r1{}, r2{}, rt{};
  // The parser may rewrite the text it is given, so the record is checked against base1 as it
  // stands after the call.
  qo::ParseUri(base1, r1, qo::kParseBase | (options & qo::kParseBaseIsDirectory));
  CheckRecord(base1, r1);
  qo::ParseUri(base2, r2, qo::kParseBase);
  CheckRecord(base2, r2);
  // A copy is parsed so that target stays as it came in; resolving, dot-segment removal, percent
  // decoding and the part each start from it.
  std::u16string parsed = target;
  qo::ParseUri(parsed, rt, options & qo::kParseMark);
  CheckRecord(parsed, rt);

  std::u16string resolved = target;
  const u32 length = qo::ResolveRelativeUri(resolved, base1, r1, base2, r2, options & qo::kResolveDecode);
  if (length > resolved.size()) __builtin_trap();

  std::u16string path = target;
  qo::RemoveDotSegments(path);
  std::u16string decoded = target;
  qo::PercentDecode(decoded);

  // base1 is the parsed text by now, while target is still raw. Bits 0 to 2 pick the three modes
  // separately: options 5 gives an external source, an in-package part and an external target.
  qo::PartRef source(base1, options & 1 ? qo::kPartExternal : qo::kPartInPackage);
  qo::PartRef part;
  part.Parse(target);
  part.mode = options & 2 ? qo::kPartExternal : qo::kPartInPackage;
  (void)source.GetZipName();
  (void)part.GetZipName();
  (void)part.GetZipDirectory();
  (void)qo::MakeRelativeTarget(source, part, options & 4 ? qo::kTargetExternal : qo::kTargetInternal);
  return 0;
}
