// nettle digests behind CryptoAPI's algorithm ids, and getrandom for salts.
#include "platform/crypto.h"

#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/lasterror.h"

namespace {

struct Algorithm {
  u32 algId;
  const nettle_hash* hash;
  bool inFullProvider;  // the AES provider offers every row
};

const Algorithm kAlgorithms[] = {
    {CALG_MD2, &nettle_md2, true},         {CALG_MD4, &nettle_md4, true},         {CALG_MD5, &nettle_md5, true},
    {CALG_SHA1, &nettle_sha1, true},       {CALG_SHA_256, &nettle_sha256, false}, {CALG_SHA_384, &nettle_sha384, false},
    {CALG_SHA_512, &nettle_sha512, false},
};

// Bytes set aside on the stack for a digest's state. CryptHashBytes compares each algorithm's
// context_size with it before use, so a larger state is refused instead of overrunning the buffer.
constexpr size_t kContextCapacity = 512;

// Null stands for an unknown provider type, an unknown algorithm or one that the provider lacks.
// CryptHashBytes tests the provider type itself first in order to report that case separately.
const nettle_hash* Find(u32 providerType, u32 algId) {
  if (providerType != PROV_RSA_FULL && providerType != PROV_RSA_AES) return nullptr;
  for (const Algorithm& a : kAlgorithms) {
    if (a.algId == algId) return (providerType == PROV_RSA_AES || a.inFullProvider) ? a.hash : nullptr;
  }
  return nullptr;
}

long KernelRandom(void* buffer, size_t n, unsigned flags) { return getrandom(buffer, n, flags); }

// Atomic, so that the source can be replaced while another thread draws bytes; each
// CryptRandomBytes call loads it once and keeps that source to the end.
std::atomic<RandomSource> randomSource{&KernelRandom};

}  // namespace

u32 CryptHashLength(u32 providerType, u32 algId) {
  const nettle_hash* h = Find(providerType, algId);
  return h ? h->digest_size : 0;
}

HRESULT CryptHashBytes(u32 providerType, u32 algId, const void* data, size_t n, u8* out, u32 outLength) {
  if (providerType != PROV_RSA_FULL && providerType != PROV_RSA_AES) return NTE_BAD_PROV_TYPE;
  const nettle_hash* h = Find(providerType, algId);
  if (h == nullptr) return NTE_BAD_ALGID;
  if (outLength != h->digest_size || out == nullptr || (data == nullptr && n != 0)) return NTE_BAD_LEN;
  if (h->context_size > kContextCapacity) return NTE_BAD_ALGID;
  alignas(16) u8 context[kContextCapacity];
  h->init(context);
  const u8* p = static_cast<const u8*>(data);
  // nettle takes size_t lengths; no chunking is needed.
  h->update(context, n, p);
  h->digest(context, h->digest_size, out);
  // The state can still hold traces of the input. explicit_bzero is used because a plain memset of
  // a dying buffer may be optimised away.
  explicit_bzero(context, h->context_size);
  return S_OK;
}

HRESULT CryptRandomBytes(u8* out, size_t n) {
  if (out == nullptr && n != 0) return E_INVALIDARG;
  const RandomSource source = randomSource.load();
  size_t done = 0;
  while (done < n) {
    // The source may return fewer bytes than asked for, so the loop goes on from where it stopped.
    // A call interrupted by a signal is simply repeated.
    const long got = source(out + done, n - done, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes also count as failure, as the loop would otherwise never end. The whole buffer is
    // wiped, including any part already filled, and the last error is set only when errno has a
    // cause.
    if (got <= 0) {
      if (got < 0) SetLastErrorFromErrno();
      explicit_bzero(out, n);
      return E_FAIL;
    }
    done += static_cast<size_t>(got);
  }
  return S_OK;
}

void SetRandomSourceForTesting(RandomSource source) { randomSource.store(source ? source : &KernelRandom); }
