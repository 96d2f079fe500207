# Sourced by the scripts: installs Debian packages that are missing.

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
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
}

# What building the tool needs.
BUILD_PACKAGES=(cmake ninja-build g++)
# What the native tests need besides.
TEST_PACKAGES=(libgtest-dev python3)
