// The library's exported ds_ functions are added with the security tables.
namespace {
[[maybe_unused]] int placeholder = 0;
}
