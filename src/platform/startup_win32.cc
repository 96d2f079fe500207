// Start-up settings of the Windows program: the runtime splits the command
// line as usual but expands no wildcards, so an argument holding * or ?
// reaches main unchanged.
extern "C" {
int _dowildcard = 0;  // NOLINT(readability-identifier-naming): the runtime's name
}
