#pragma once

#include <functional>

namespace cropdesk::accountsets {

// Runs `work` on a thread of its own (with connections of its own) and calls `tick` on this
// thread every tenth of a second until it ends, so a progress window stays alive. A DbError of
// `work` is thrown here.
void runBeside(const std::function<void()>& work, const std::function<void()>& tick);

} // namespace cropdesk::accountsets
