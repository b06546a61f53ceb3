#include "startup/Globals.h"

#include "data/ExpressionVariables.h"
#include "tables/OptionsTable.h"

namespace hal::app {

Globals& globals()
{
    static Globals g;
    return g;
}

int Globals::colour(int optionsField) const
{
    for (int i = 0; i < OPT::ColourCount; ++i) {
        if (OPT::colourFields[size_t(i)] == optionsField)
            return colours[size_t(i)];
    }
    return -1;
}

void bindGlobalVariables()
{
    Globals& g = globals();
    data::ExpressionVariables& v = data::programVariables();
    v.bind(QStringLiteral("GLO:Type"), &g.type);
    v.bind(QStringLiteral("GLO:Date"), &g.date);
    v.bind(QStringLiteral("GLO:Version"), &g.version);
}

}  // namespace hal::app
