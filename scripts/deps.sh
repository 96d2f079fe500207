# Sourced by the scripts: installs the Debian packages they need.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ensure_packages PACKAGE...: installs those of PACKAGE... that dpkg lacks.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}" >&2
  case " ${missing[*]}" in
    *:i386*)
      dpkg --print-foreign-architectures | grep -qx i386 ||
        as_root dpkg --add-architecture i386 ;;
  esac
  as_root apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}" >&2
}

# What building the tool needs.
BUILD_PACKAGES=(cmake ninja-build g++)
# What the native tests need besides.
TEST_PACKAGES=(libgtest-dev python3)
# What the sanitizer build, the fuzzers and memcheck need.
CHECK_PACKAGES=(clang libclang-rt-14-dev valgrind)
# What the Windows builds and their runs under wine need.
WINDOWS_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools
                  wine wine64 wine32:i386)
