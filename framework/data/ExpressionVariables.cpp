/*
 * Maps trimmed, upper-cased names to bindings under one mutex. A binding points at a caller-owned
 * variable or holds a getter. Each bind overload fills a binding of one kind, and put replaces any
 * earlier binding under the same name.
 */
#include "data/ExpressionVariables.h"

namespace hal::data {

void ExpressionVariables::put(const QString& name, VariableBinding binding)
{
    std::lock_guard lock(m_mutex);
    // " glo:type " and "GLO:Type" share one slot, and binding either replaces the other.
    m_bindings[name.trimmed().toUpper()] = std::move(binding);
}

void ExpressionVariables::bind(const QString& name, const QString* value)
{
    // Only the field matching kind is set; the other pointers stay null and the getters empty.
    VariableBinding b;
    b.kind = VariableBinding::Kind::Text;
    b.text = value;
    put(name, std::move(b));
}

void ExpressionVariables::bind(const QString& name, const int* value)
{
    VariableBinding b;
    b.kind = VariableBinding::Kind::Int;
    b.intValue = value;
    put(name, std::move(b));
}

void ExpressionVariables::bind(const QString& name, const qint64* value)
{
    VariableBinding b;
    b.kind = VariableBinding::Kind::Int64;
    b.int64Value = value;
    put(name, std::move(b));
}

void ExpressionVariables::bind(const QString& name, const double* value)
{
    VariableBinding b;
    b.kind = VariableBinding::Kind::Real;
    b.realValue = value;
    put(name, std::move(b));
}

void ExpressionVariables::bindText(const QString& name, std::function<QString()> getter)
{
    VariableBinding b;
    b.kind = VariableBinding::Kind::TextGetter;
    b.textGetter = std::move(getter);
    put(name, std::move(b));
}

void ExpressionVariables::bindNumber(const QString& name, std::function<double()> getter)
{
    VariableBinding b;
    b.kind = VariableBinding::Kind::NumberGetter;
    b.numberGetter = std::move(getter);
    put(name, std::move(b));
}

void ExpressionVariables::unbind(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_bindings.erase(name.trimmed().toUpper());
}

void ExpressionVariables::clear()
{
    std::lock_guard lock(m_mutex);
    m_bindings.clear();
}

// Returns a copy, so the lock is not held while the caller reads through it. The copy's pointers
// still refer to the caller's variables.
std::optional<VariableBinding> ExpressionVariables::find(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_bindings.find(name.trimmed().toUpper());
    if (it == m_bindings.end())
        return std::nullopt;
    return it->second;
}

ExpressionVariables& programVariables()
{
    static ExpressionVariables variables;
    return variables;
}

}  // namespace hal::data
