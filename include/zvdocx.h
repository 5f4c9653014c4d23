/* zvdocx: the DOCX filter of the host word processor.

   The whole contract with the host: five entry points, the registration of the
   host window the import measures text through, and the global-memory calls with
   which the host allocates what it passes in and frees what it receives.
   Link with -lzvdocx (pkg-config zvdocx, or CMake's find_package(zvdocx) and the
   target zvdocx::zvdocx).

   Conventions that hold for every call below:
   - Text is UTF-16 in native byte order, one zv_char16 per code unit, ended by a
     zero unit.
   - A file handle is a file descriptor in a pointer-size integer; all bits set
     (ZV_INVALID_HANDLE) means "no handle".
   - A block is global memory made by ZV_GlobalAlloc. A block the library hands out
     belongs to the caller, who frees it with ZV_GlobalFree; a block the caller
     passes in stays the caller's and is neither freed nor changed by the library.
     The calls accept only blocks of this library: anything else is refused, never
     dereferenced.
   - No call throws or exits: each one reports through its result alone. Memory is
     tested before use only where a call below says so; other pointers must be
     valid.
   - The calls may run on several threads at once. */
#ifndef ZVDOCX_H
#define ZVDOCX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t zv_char16;
#else
typedef uint_least16_t zv_char16;
#endif

#define ZV_API __attribute__((visibility("default")))

/* A global-memory block: the data pointer of a fixed block, an opaque handle for a
   moveable one. */
typedef void* ZV_HGLOBAL;
typedef intptr_t ZV_HANDLE;
#define ZV_INVALID_HANDLE ((ZV_HANDLE)-1)

/* The caller's settings record shared by ZV_Import (read and written) and ZV_Export
   (read): at least ZV_FILTER_SETTINGS_SIZE bytes, every field little-endian and
   unaligned, at the byte offsets below; bytes the filter does not name are the host's
   and are neither read nor written. Pointers are 8 bytes; texts are zero-ended. */
typedef struct FilterSettings FilterSettings;

#define ZV_FILTER_SETTINGS_SIZE 374u
/* In: u16 interface version, used when the one in ZV_Import's cell is below 1800. */
#define ZV_FS_VERSION_OFFSET 0u
/* In: pointers to texts, or NULL: the first base location (a directory) and the
   hyperlink base location. */
#define ZV_FS_FIRST_BASE_OFFSET 4u
#define ZV_FS_HYPERLINK_BASE_OFFSET 12u
/* Out: u32 page width and height, 4 x u16 margins (left, top, right, bottom), twips. */
#define ZV_FS_PAGE_WIDTH_OFFSET 20u
#define ZV_FS_PAGE_HEIGHT_OFFSET 24u
#define ZV_FS_MARGINS_OFFSET 28u
/* Out with ZV_FS_WANT_TITLE: the block of the document title, 0 when there is none. */
#define ZV_FS_TITLE_OFFSET 36u
/* Out: u32 page colour 0x00BBGGRR, 0x80000000 none; then a u32 written 0. */
#define ZV_FS_PAGE_COLOR_OFFSET 44u
#define ZV_FS_ZERO_OFFSET 48u
/* In: u32 option flags (ZV_FS_WANT_... and the others below). */
#define ZV_FS_OPTIONS_OFFSET 194u
/* In: pointer to the document's own location text, or NULL. */
#define ZV_FS_DOCUMENT_LOCATION_OFFSET 210u
/* In: u32 size of a package passed by pointer to ZV_Import; 0 = unknown, when the
   filter reads to the end of the memory mapping that holds it: pass the size. */
#define ZV_FS_INPUT_SIZE_OFFSET 234u
/* In: u64 reference device context; u64 host window (ZV_RegisterHostWindow). */
#define ZV_FS_REFERENCE_DC_OFFSET 238u
#define ZV_FS_HOST_WINDOW_OFFSET 260u
/* Out with ZV_FS_WANT_PROTECTION: u32 protection flags; export in: pointer to the
   permission string. */
#define ZV_FS_PROTECTION_FLAGS_OFFSET 268u
#define ZV_FS_PERMISSION_OFFSET 272u
/* In: pointer to the field names to keep (each zero-ended, an empty name ends the
   list), or NULL for the default list. */
#define ZV_FS_KEPT_FIELDS_OFFSET 314u
/* Out, each 0 or the handle of a new block that belongs to the caller: the six
   property strings, the custom property list, the permission string. */
#define ZV_FS_PROPERTIES_OFFSET 350u
#define ZV_FS_CUSTOM_PROPERTIES_OFFSET 358u
#define ZV_FS_PERMISSION_RESULT_OFFSET 366u

/* Option flags. */
#define ZV_FS_HEADER_FOOTER_WRAPPING 0x4u /* objects of headers and footers keep their wrapping */
#define ZV_FS_WANT_TITLE 0x80u
#define ZV_FS_HYPERLINKS_AS_LINKS 0x400u
#define ZV_FS_NO_OLE_OBJECTS 0x10000u /* embedded OLE objects are not read */
#define ZV_FS_KEEP_FIELDS 0x80000u
#define ZV_FS_WANT_PROPERTIES 0x2000000u
#define ZV_FS_BOOKMARK_RANGES 0x4000000u
#define ZV_FS_WANT_CUSTOM_PROPERTIES 0x8000000u
#define ZV_FS_WANT_PROTECTION 0x10000000u
#define ZV_FS_FORM_FIELDS_AS_TEXT 0x20000000u
#define ZV_FS_SVG_PICTURES 0x40000000u

/* Result codes of ZV_Import and ZV_Export; no other code is ever returned. */
enum {
  ZV_OK = 0,                /* success */
  ZV_BAD_INPUT = 1,         /* a bad argument or an input that is not what it claims */
  ZV_CORRUPT_DATA = 2,      /* inconsistent content */
  ZV_OUT_OF_MEMORY = 3,     /* out of memory */
  ZV_READ_ERROR = 4,        /* no input given, or the input cannot be read */
  ZV_WRITE_ERROR = 5,       /* the output cannot be written, or nowhere to put it */
  ZV_GENERAL_ERROR = 9,     /* internal failure */
  ZV_VERSION_TOO_NEW = 10   /* a version the filter does not support */
};

/* ---- Conversions ------------------------------------------------------------ */

/* Turns a DOCX package (Transitional or Strict, as a ZIP or as an OLE compound file
   holding the ZIP in its "Package" stream) into a host document.

   package           a block holding the package, or NULL when another source is used.
   file              a file descriptor positioned at the start of the package (which
                     runs to the end of the file), or ZV_INVALID_HANDLE.
   bytes             the package in the caller's memory; used when package is NULL and
                     file is ZV_INVALID_HANDLE.
                     The sources are tried in that order: package, file, bytes.
   versionAndResult  a writable 8-byte cell, never NULL: on entry its low 16 bits hold
                     the caller's interface version; on success it receives the
                     handle of a new block holding the host document, which then
                     belongs to the caller (free it with ZV_GlobalFree).
   settings          the caller's FilterSettings, or NULL.
   reserved          not used; pass NULL.
   Returns one of the ZV_ result codes above; a failing call hands nothing out and
   leaves the cell 0 once its version was taken. With settings, a successful call
   writes the page data (ZV_FS_PAGE_WIDTH_OFFSET to ZV_FS_ZERO_OFFSET) and, as the
   options ask, the result blocks. */
ZV_API uint16_t ZV_Import(ZV_HGLOBAL package, ZV_HANDLE file, const void* bytes,
                          uint64_t* versionAndResult, FilterSettings* settings,
                          void* reserved);

/* Turns a host document (format version 1800) into a DOCX package.

   hostDocument  a block holding the host document; it stays the caller's.
   outputHandle  a file descriptor to write the package to (the file is cut at its
                 current position and written from there), or ZV_INVALID_HANDLE to
                 receive the package in a block instead.
   resultBlock   with ZV_INVALID_HANDLE: where the handle of a new block holding the
                 package is stored; the block then belongs to the caller (free it
                 with ZV_GlobalFree). NULL there gives ZV_WRITE_ERROR.
   settings      the caller's FilterSettings, or NULL; only read.
   sizeOut       receives the package size in bytes on success; an unwritable
                 pointer is skipped.
   Returns one of the ZV_ result codes above; a failing call hands nothing out.
   The caller's host document is never changed.

   Written so far: the main text's paragraphs with their text, line, page and column
   breaks and tracked insertions and deletions, character and paragraph formatting
   against the styles part, the sections (page size, margins, columns, page borders,
   note numbering) with their headers and footers, the font table and the settings;
   notes, comments, lists, tables, fields and objects are not written yet. */
ZV_API uint16_t ZV_Export(ZV_HGLOBAL hostDocument, ZV_HANDLE outputHandle,
                          ZV_HGLOBAL* resultBlock, FilterSettings* settings,
                          uint32_t* sizeOut);

/* ---- Filter information ----------------------------------------------------- */

/* Fills the caller's filter information record: 56 bytes, every field little-endian,
   every value fixed.

   offset  size  field
    0      4     size: set by the caller to the bytes it can take; on return the
                 bytes written, the smaller of that and 56
    4      4     host document format version the filter reads and writes: 1800
    8      4     second format version: 1800
   12      4     first host-defined word: 1
   16      4     second host-defined word: 4
   20      4     flags: 0x002000FF
   24      2     host-defined short: 300
   26     30     zero

   The caller sets the size field first. A size of 56 or more gets the whole record
   and nothing past byte 56 is touched; a smaller size gets only that many leading
   bytes of the record (with the size field saying so); a size below 4 gets nothing.
   When info is NULL, when its first four bytes cannot be read, or when the bytes
   to be written are not all writable, nothing is written and nothing faults.
   No result. */
ZV_API void GetFilterInfo(void* info);

/* Byte offsets and sizes of the filter information record. */
#define ZV_FILTER_INFO_SIZE 56u
#define ZV_FILTER_INFO_SIZE_OFFSET 0u
#define ZV_FILTER_INFO_VERSION_OFFSET 4u
#define ZV_FILTER_INFO_SECOND_VERSION_OFFSET 8u
#define ZV_FILTER_INFO_FIRST_HOST_WORD_OFFSET 12u
#define ZV_FILTER_INFO_SECOND_HOST_WORD_OFFSET 16u
#define ZV_FILTER_INFO_FLAGS_OFFSET 20u
#define ZV_FILTER_INFO_HOST_SHORT_OFFSET 24u
/* The host document format version of the record's version fields. */
#define ZV_HOST_FORMAT_VERSION 1800u

/* ---- Document protection ---------------------------------------------------- */

/* Makes the permission string for a new password: the one line of text in which the
   host keeps a document's protection settings, with the password's legacy key and a
   salted SHA-512 hash of it (a new random salt on every call).

   password  the password; NULL or empty gives the string without a password.
   Returns a new fixed block (the handle is the data pointer) holding the string and
   its terminating zero unit (ZV_GlobalSize gives its length in bytes, terminator
   included), which belongs to the caller: free it with ZV_GlobalFree. NULL when
   anything failed. The password is only read. */
ZV_API ZV_HGLOBAL EncryptPassword(const zv_char16* password);

/* Checks a password against a permission string (as EncryptPassword makes it, or as
   the host kept it).

   password    the password to check; NULL or empty means none.
   permission  the permission string; NULL or empty means none.
   Returns 1 when the password matches: its legacy key or its salted hash equals the
   one the string keeps (so another password with the same 32-bit legacy key is
   accepted too), or the string keeps neither. Also 1 when neither a password nor a
   string is given. 0 otherwise: a string without a password, a password without a
   string, a wrong password, a text that is not a permission string. Both arguments
   are only read. */
ZV_API uint32_t VerifyPassword(const zv_char16* password, const zv_char16* permission);

/* ---- Host window ------------------------------------------------------------ */

/* The window through which the filter asks the host to measure text while it
   imports. The host registers the operations of its window and puts the handle it
   gets back into FilterSettings; the filter sends to that handle only while it is
   registered. A handle that was never registered, or is unregistered, is no window:
   it is never dereferenced, and the filter goes on without measurements (heights
   count as 0). */
typedef struct ZV_HWND__* ZV_HWND;

/* A rectangle in the unit the message names (twips, or pixels for the window's
   own rectangles): 16 bytes, four int32 in this order. */
typedef struct ZvRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} ZvRect;

/* Text measurement: wParam is the handle of a moveable block (lock it with
   ZV_GlobalLock, read its ZV_GlobalSize bytes) holding a host document of one block,
   the text to measure; lParam is the address of a ZvRect {0, 0, width, 0} in twips,
   width 0 meaning "as wide as the text". The host lays the text out at that width,
   sets right and bottom, and returns a value whose low 16 bits are not 0; the
   height is bottom - top. A result whose low 16 bits are 0 means "not measured". The
   block stays the filter's: do not free it. */
#define ZV_MSG_MEASURE_TEXT 1300u

/* The operations of one host window. Each receives the context given at
   registration; a NULL operation counts as failing (0). */
typedef struct ZvHostWindowOps {
  /* A message to the window (ZV_MSG_MEASURE_TEXT first, and the messages with
     which a text box is sized to its text); returns the window's answer. */
  intptr_t (*send)(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam);
  /* The window's rectangle and its client rectangle, in pixels; nonzero on
     success. */
  int (*getWindowRect)(void* context, ZvRect* rect);
  int (*getClientRect)(void* context, ZvRect* rect);
  /* Resizes the window so that its client area is width x height pixels, without
     moving it, changing its stacking or activating it; nonzero on success. */
  int (*setClientSize)(void* context, int32_t width, int32_t height);
  /* The window's DPI; 0 for "unknown", when the filter takes 96. */
  uint32_t (*dpi)(void* context);
} ZvHostWindowOps;

/* Registers a host window: ops is copied (the caller's record may go away), context
   is handed to every operation as it is. Returns a new handle, never one given out
   before, or NULL when ops is NULL or memory is short. The operations are called on
   the thread of the conversion that uses the handle, never while the library holds
   a lock, so they may call back into the library. */
ZV_API ZV_HWND ZV_RegisterHostWindow(const ZvHostWindowOps* ops, void* context);
/* Ends a registration: from now on the handle is no window. Returns 1 when the
   handle was registered, 0 otherwise (nothing happens then). Unregister a window
   only when no conversion that was given its handle is still running. */
ZV_API int ZV_UnregisterHostWindow(ZV_HWND window);

/* ---- Global memory ---------------------------------------------------------- */

/* Flags of ZV_GlobalAlloc. */
#define ZV_GMEM_FIXED 0x0000u    /* the handle is the data pointer */
#define ZV_GMEM_MOVEABLE 0x0002u /* the handle is opaque; lock it to reach the data */
#define ZV_GMEM_ZEROINIT 0x0040u /* the data starts zeroed */

/* A new block of exactly bytes bytes (0 is allowed and still gives a distinct
   handle); NULL when out of memory. The block is the caller's until it is handed to
   the library or freed with ZV_GlobalFree. */
ZV_API ZV_HGLOBAL ZV_GlobalAlloc(uint32_t flags, size_t bytes);
/* The data of a block; NULL for a handle that is not a live block. A moveable block
   counts its locks; a fixed block returns its handle. */
ZV_API void* ZV_GlobalLock(ZV_HGLOBAL block);
/* Undoes one lock of a moveable block: nonzero while it is still locked, 0 once it is
   unlocked (and for fixed blocks and foreign handles). */
ZV_API int ZV_GlobalUnlock(ZV_HGLOBAL block);
/* The exact size in bytes a block was made with; 0 for a handle that is not a live
   block. */
ZV_API size_t ZV_GlobalSize(ZV_HGLOBAL block);
/* Frees a block: NULL on success (and for NULL), the handle itself when it is not a
   live block (then nothing is freed). */
ZV_API ZV_HGLOBAL ZV_GlobalFree(ZV_HGLOBAL block);

#ifdef __cplusplus
}
#endif
#endif
