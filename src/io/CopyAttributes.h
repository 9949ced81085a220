#pragma once

namespace kestrel::modID3 {

// Gives the file `to` the extended attributes of `from` (access control
// lists, security labels, the user's own) and drops those it has that
// `from` lacks; false when they do not come out the same, e.g. a label that
// only root may set.
bool CopyAttributes(int from, int to);

} // namespace kestrel::modID3
