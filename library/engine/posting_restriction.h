// Heading restrictions: subject and publisher restriction lists and the classification pattern
// lists, kept in the hit list's restriction area.
#pragma once

namespace talvo {

struct EngineContext;

// Empties the restriction area and every restriction of the filters (a new combination).
void clearRestrictions(EngineContext& ctx);

// Turns the words of a subject (item 2) or publisher (item 3) key into up to three restriction
// lists of heading numbers: '*' starts a new group (groups are ANDed), '+' joins the current one
// (words ORed). Each list holds the heading numbers of the index entries matching its words,
// ascending and unique. While lists exist a search keeps at most the list's listsCapacity hits.
// Returns 0 when the search must end without hits: a fourth group, a group that matches
// no heading, a failing descent, or lists that do not fit the restriction area; 1 otherwise.
int buildRestriction(EngineContext& ctx, int item, const char* key);

// Turns the words of a classification key into up to three pattern lists ('*' starts a list,
// '+' adds to it; words past the third list are ignored): each word cut or padded with 'e' to
// six characters and packed. Returns 0 when the lists do not fit the restriction area, else 1.
int buildClassPatterns(EngineContext& ctx, const char* key);

}  // namespace talvo
