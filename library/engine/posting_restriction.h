// Heading restrictions: subject and publisher restriction lists and the classification pattern
// lists, kept in the reserved area of the hit list.
#pragma once

namespace talvo {

struct EngineContext;

// Empties the reserved area and every restriction of the filters (a new combination).
void clearRestrictions(EngineContext& ctx);

// Turns the words of a subject (item 2) or publisher (item 3) key into up to three restriction
// lists of heading numbers: '*' starts a new group (groups are ANDed), '+' joins the current one
// (words ORed). Each list holds the heading numbers of the index entries matching its words,
// ascending and unique. While lists exist the hits may use only the entries below the reserved
// area. Returns 0 when the search must end without hits: a fourth group, a group that matches
// no heading, a failing descent, or lists that do not fit the reserved area; 1 otherwise.
int buildRestriction(EngineContext& ctx, int item, const char* key);

// Turns the words of a classification key into up to three pattern lists ('*' starts a list,
// '+' adds to it; words past the third list are ignored): each word cut or padded with 'e' to
// six characters and packed. Returns 0 when the lists do not fit the reserved area, else 1.
int buildClassPatterns(EngineContext& ctx, const char* key);

}  // namespace talvo
