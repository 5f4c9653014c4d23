// ZV_Export: the host's call to turn a host document into a DOCX package.
#include "zvdocx.h"

#include "export/exporter.h"
#include "foundation/entry.h"

extern "C" ZV_API uint16_t ZV_Export(ZV_HGLOBAL hostDocument, ZV_HANDLE outputHandle, ZV_HGLOBAL* resultBlock,
                                     FilterSettings* settings, uint32_t* sizeOut) {
  HGLOBAL handedOut = nullptr;
  const u16 result = qo::RunConversion(
      [&] { return qo::CreateExporter(hostDocument, outputHandle, resultBlock, settings, sizeOut); },
      [&](qo::CExport& exporter) {
        exporter.Export();
        handedOut = exporter.handedOut;
      });
  // A failure after the block was handed out (while the exporter was destroyed) takes
  // it back: the caller never receives a block with a failing result.
  if (result != ZV_OK && handedOut) {
    GlobalFree(handedOut);
    *resultBlock = nullptr;
  }
  return result;
}
