#pragma once

#include "layout/familygraph.h"

namespace TreeLayout {

// A made-up history of exactly `count` characters for trying layouts on:
// several dynasties, generation after generation; children marry into other
// dynasties of their own generation (now and then of the one before), some
// marry twice, some wives and husbands come from outside the file, and a few
// children know only their father. The same count and seed give the same
// tree on every platform.
FamilyGraph sampleFamilies(int count, quint32 seed = 1);

} // namespace TreeLayout
