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

# What building the tool needs (python3 makes its man page).
BUILD_PACKAGES=(cmake ninja-build g++ libfast-float-dev python3)
# What the native tests need besides.
TEST_PACKAGES=(libgtest-dev libicu-dev python3 strace)
# What the sanitizer build, the fuzzers and memcheck need.
CHECK_PACKAGES=(clang clang-tidy libclang-rt-14-dev valgrind man-db)
# What the Windows builds and their runs under wine need.
# (GoogleTest's sources, googletest, for the unit tests of those builds.)
WINDOWS_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools googletest
                  wine wine64 wine32:i386 qemu-user-static locales zip)

# enable_i386_programs: lets this x86-64 kernel run 32-bit x86 programs
# (32-bit wine above all) through qemu-i386 where it cannot run them
# itself. Returns 0 when 32-bit wine starts.
enable_i386_programs() {
  /usr/lib/wine/wine --version >/dev/null 2>&1 && return 0
  ensure_packages qemu-user-static
  local misc=/proc/sys/fs/binfmt_misc
  [ -e "$misc/register" ] ||
    as_root mount -t binfmt_misc binfmt_misc "$misc" 2>/dev/null || return 1
  if [ ! -e "$misc/qemu-i386" ]; then
    # The i386 ELF header, as qemu's own binfmt set-up writes it; F opens
    # the interpreter at once, so it serves inside any root.
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
      as_root tee "$misc/register" >/dev/null 2>&1 || return 1
  fi
  /usr/lib/wine/wine --version >/dev/null 2>&1
}

# japanese_locale DIR: compiles ja_JP.UTF-8 into DIR, for LOCPATH; wine
# then takes the ANSI code page 932. Returns 0 when it could.
japanese_locale() {
  ensure_packages locales
  mkdir -p "$1"
  # localedef may end non-zero over a warning; what counts is the locale.
  [ -d "$1/ja_JP.UTF-8" ] || localedef -i ja_JP -f UTF-8 "$1/ja_JP.UTF-8" >/dev/null 2>&1 || true
  [ -d "$1/ja_JP.UTF-8" ]
}
