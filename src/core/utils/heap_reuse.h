#pragma once

// Keeps memory the process frees for its own later use rather than handing it back to the
// system at once. A large shop's product list is about 100 MB of records and texts, built
// again at every reload after a save; on fresh pages each reload pays a page fault per
// 4 KB, which costs more than reading the rows. Call once, first thing in main.
void keepFreedMemoryForReuse();
