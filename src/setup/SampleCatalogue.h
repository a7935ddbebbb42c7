#pragma once

namespace db {
class Database;
}

namespace setup {

// A dozen public-domain works with their parts and publishers, the pick lists
// they draw on and two borrowers, with both counters set past the numbers used.
void fillSampleCatalogue(db::Database& library);

} // namespace setup
