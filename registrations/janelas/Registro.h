#pragma once
// Makes the registration windows known to the window registry, so the main
// menu, the tiles and the search box can open them by class name.

namespace tramel::registrations {

void registerForms();          // all of the below
void registerCadastros();      // categories, finishes, raw materials, colours, articles,
                               // company, groups, freight, payments, services, tables, product groups,
                               // products
void registerPessoas();        // clients, suppliers, carriers, sales representatives

} // namespace tramel::registrations
