export function failureCases() {}
