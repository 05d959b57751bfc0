export function policyCases() {}
