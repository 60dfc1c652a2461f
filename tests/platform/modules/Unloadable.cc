// A host library that needs a function no program exports: the loader
// refuses it, as it refuses a library built against a platform the program
// does not carry whole.
extern "C" int kv_symbol_no_program_exports(int);

extern "C" int kv_unloadable_entry(int x) { return kv_symbol_no_program_exports(x); }
