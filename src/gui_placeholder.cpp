// The desktop front end grows in the ui/ folders; until then the library has this one symbol.
namespace larkbell_gui_detail {
int placeholder() {
    return 0;
}
}  // namespace larkbell_gui_detail
