// FormFieldData's reset.
#include "foundation/vocabulary/formfielddata.h"

namespace qo {

void FormFieldData::Reset() { *this = FormFieldData(); }

}  // namespace qo
