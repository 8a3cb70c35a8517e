# Sourced by the scripts that configure CMake trees (scripts/build, scripts/web, scripts/windows).

# werror_option: the CMake option for warnings: errors under CI (CI set), warnings elsewhere.
werror_option() {
  if [ -n "${CI:-}" ]; then echo -DDEMO_WERROR=ON; else echo -DDEMO_WERROR=OFF; fi
}

# library_jobs: how many compilers build another project's library at once: the processors, at
# most 8.
library_jobs() {
  local jobs
  jobs=$(nproc)
  echo $((jobs > 8 ? 8 : jobs))
}
