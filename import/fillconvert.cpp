#include "import/import.h"

namespace qo {

void CImport::ConvertFillToHost(ooxml::EG_FillProperties&) {}
void CImport::ApplySolidFillToShape(ooxml::EG_FillProperties&) {}
void CImport::GradientToSolidFill(std::shared_ptr<ooxml::CT_GradientFillProperties>&, std::shared_ptr<ooxml::CT_SolidColorFillProperties>&) {}
void CImport::ConvertLineToHost(ooxml::CT_LineProperties&) {}
void CImport::MergeStyleLine(const ooxml::CT_LineProperties&) {}

}  // namespace qo
