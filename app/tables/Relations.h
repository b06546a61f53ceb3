#pragma once
// How the diary's tables depend on each other, as data for the relation managers of the data
// layer, which enforce the rules. Only the first truck and first driver of a job-day take part;
// the second and third are plain copies of the name.
#include "store/Schema.h"

#include <vector>

namespace hal::app {

// What happens to the children when the parent's linking value changes or the parent goes.
enum class RelationRule : int {
    None = 0,
    Clear = 1,     // the children's linking fields are cleared
    Restrict = 2,  // refused while children exist
    Cascade = 3,   // the children follow: rewritten on update, deleted on delete
};

struct RelationLink {
    int parentField;  // index into parent->fields
    int childField;   // index into child->fields
};

struct TableRelation {
    const store::TableDef* parent;
    const store::TableDef* child;
    int parentKey;  // index into parent->keys: the key whose value the children carry
    int childKey;   // index into child->keys: finds the children of one parent
    std::vector<RelationLink> links;
    RelationRule onUpdate;
    RelationRule onDelete;
};

// Every relation between the stored base tables. Aliases have none of their own; a data
// layer that changes a table through an alias applies the relations of its base table.
const std::vector<TableRelation>& tableRelations();

}  // namespace hal::app
