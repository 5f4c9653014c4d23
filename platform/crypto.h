// Hashes and random bytes in place of CryptoAPI: the digests a provider type offers,
// computed with nettle, and salts from the kernel's random source.
#pragma once

#include <cstddef>

#include "platform/winapi.h"

constexpr u32 PROV_RSA_FULL = 1;
constexpr u32 PROV_RSA_AES = 24;

constexpr u32 CALG_MD2 = 0x8001;
constexpr u32 CALG_MD4 = 0x8002;
constexpr u32 CALG_MD5 = 0x8003;
constexpr u32 CALG_SHA1 = 0x8004;
constexpr u32 CALG_SHA_256 = 0x800C;
constexpr u32 CALG_SHA_384 = 0x800D;
constexpr u32 CALG_SHA_512 = 0x800E;

constexpr HRESULT NTE_BAD_LEN = MakeHResult(0x80090004u);
constexpr HRESULT NTE_BAD_ALGID = MakeHResult(0x80090008u);
constexpr HRESULT NTE_BAD_PROV_TYPE = MakeHResult(0x80090014u);

// Digest length of algId under the provider type; 0 when that provider lacks it (the
// full provider has no SHA-2, as on Windows).
u32 CryptHashLength(u32 providerType, u32 algId);

// One digest of n bytes into out, which must hold exactly the digest length.
HRESULT CryptHashBytes(u32 providerType, u32 algId, const void* data, size_t n, u8* out, u32 outLength);

// Fills out with n random bytes. A failure is E_FAIL, never a success with the buffer
// left unfilled.
HRESULT CryptRandomBytes(u8* out, size_t n);

// Replaces the kernel's random source (getrandom's signature); null restores it. Tests
// use it to make the source fail.
using RandomSource = long (*)(void* buffer, size_t n, unsigned flags);
void SetRandomSourceForTesting(RandomSource source);
