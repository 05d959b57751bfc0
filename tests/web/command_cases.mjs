export function commandCases() {}
