// Layout of the three order tables whose block pointers sit at header offset b + 192.
//
// Table 0 orders author headings, table 1 subject headings, table 2 publisher headings (the
// look-up kinds 1-3). Each is a run of 3-byte big-endian heading numbers, most used heading
// first, ended by FF FF FF; it starts at a block boundary and may run over several blocks.
// The builder lists at most kMaxOrderedHeadings headings per table.
#pragma once

namespace talvo::order_table {

constexpr int kTableCount = 3;
constexpr int kAuthorTable = 0;
constexpr int kSubjectTable = 1;
constexpr int kPublisherTable = 2;
constexpr int kHeadingNumberSize = 3;
constexpr unsigned char kEndByte = 0xFF;  // three of them end a table
constexpr int kMaxOrderedHeadings = 1000;

}  // namespace talvo::order_table
