#pragma once
// Values the program owns that filter expressions may name ("GLO:Type", "LOC:IncludeArchived").
// A name is bound to the program's own variable, not to a copy: an expression reads the value
// as it is when a record is tested. Names are case-insensitive.
//
// The program-wide set holds the GLO: names; a window keeps its LOC: names in a set of its own
// (a View has one), which is searched first. A bound variable must outlive every expression
// compiled against it, and must not be changed by another thread while a view reads with it.
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace hal::data {

struct VariableBinding {
    enum class Kind { Text, Int, Int64, Real, TextGetter, NumberGetter };
    Kind kind = Kind::Text;
    const QString* text = nullptr;
    const int* intValue = nullptr;
    const qint64* int64Value = nullptr;
    const double* realValue = nullptr;
    std::function<QString()> textGetter;
    std::function<double()> numberGetter;

    bool isText() const { return kind == Kind::Text || kind == Kind::TextGetter; }
};

class ExpressionVariables {
public:
    ExpressionVariables() = default;
    ExpressionVariables(const ExpressionVariables&) = delete;
    ExpressionVariables& operator=(const ExpressionVariables&) = delete;

    void bind(const QString& name, const QString* value);
    void bind(const QString& name, const int* value);
    void bind(const QString& name, const qint64* value);
    void bind(const QString& name, const double* value);
    // For values that must be read under the owner's own lock, or computed.
    void bindText(const QString& name, std::function<QString()> getter);
    void bindNumber(const QString& name, std::function<double()> getter);
    void unbind(const QString& name);
    void clear();

    std::optional<VariableBinding> find(const QString& name) const;

private:
    void put(const QString& name, VariableBinding binding);
    mutable std::mutex m_mutex;
    std::map<QString, VariableBinding> m_bindings;  // by upper-case name
};

// The program-wide variables (GLO:), shared by all threads.
ExpressionVariables& programVariables();

}  // namespace hal::data
