// The revision conversions of tagged record text: general (2006/2009), 2002, 1981-compatible
// and the association edition, and the helpers they share.
#pragma once

#include <string>

#include "records/convert_text.h"

namespace talvo {

// Each conversion reads the lines of source and writes its lines to destination; all
// return 0. A parameter of 0 lets the general and 2002 conversions normalise character forms.

// 2006, 2009 and revisions outside the offered set; normalises only for 2006 and 2009.
int REC_convertGeneral(const convert::SourceText& source, convert::OutputText& destination, int dataType);

// The 2002 revision: notes from 071 and 918 gathered into 350, 010/281-283/650/658 rules.
int REC_convert2002(const convert::SourceText& source, convert::OutputText& destination, int parameter);

// The 1981-compatible form: the 2002 conversion without normalisation, then the older layout
// (notes table of 350, 280/580 relabelling, contents notes, linked titles).
int REC_convert1981(const convert::SourceText& source, convert::OutputText& destination);

// The association edition: kana widened in 251-550/999 and link-field $B values, 677 classes
// kept for the NDC edition (8 or 9; other values select none).
int REC_convertQma(const convert::SourceText& source, convert::OutputText& destination, int ndcEdition);

// Re-emits a link field: the tag, then every subfield, a $X of "*" replaced by the romanised
// reading of the $A before it; normalised when parameter is 0.
void REC_emitLinkField(const convert::Field& field, convert::OutputText& destination, int parameter);

// The romanised reading that replaces a "*" $X value.
std::string REC_expandReading(const std::string& value, const std::string& reading);

}  // namespace talvo
