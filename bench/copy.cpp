// Copy figures: one big file through the file copy primitive, a tree of small files
// through the tree copy. bench.sh times cp and cp -r on the same fixtures.
#include "measure.h"

namespace bench {

bool copyEngineBuilt()
{
    return false;
}

void runFileCopy(const QString &, const QString &, int)
{
    fail(QStringLiteral("copy engine not built"));
}

void runTreeCopy(const QString &, const QString &, int)
{
    fail(QStringLiteral("copy engine not built"));
}

} // namespace bench
