/** The VERSION of the top-level CMake project. */
export function projectVersion(): string
