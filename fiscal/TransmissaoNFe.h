#pragma once
// What the NF-e window stores after the tax authority answers, and where
// the authorised XML of a note lives: the folder of authorised notes holds
// one folder per month of authorisation ("YYYYMM"), so a note authorised
// in an earlier month is found through its own authorisation date.

#include "fiscal/ConfiguracaoArquivoNFe.h"
#include "platform/dataset/Instrucoes.h"
#include "platform/nfe/WebServicesNFe.h"

#include <QDateTime>
#include <QString>

namespace tramel::fiscal {

// The save-failure message of the NF-e window.
inline const QString kFalhaGravarNota =
    QStringLiteral("Erro Ao Gravar Dados Da Nota, Feche O Sistema e Tente Novamente, Ou Contate O Suporte.");

// "Autorizada", the key, protocol, receipt, time and STATUS "S", in one
// transaction; refused when the note is gone or already has a protocol.
dataset::Resultado registrarAutorizacao(const QString &conexao, qint64 idNota, const QString &chave,
                                        const QString &protocolo, const QString &recibo, const QDateTime &quando);
// "Cancelada"; refused unless the note is "Autorizada".
dataset::Resultado registrarCancelamento(const QString &conexao, qint64 idNota);

// <pasta>/<YYYYMM of quando>
QString pastaDoMes(const QString &pastaAutorizadas, const QDate &quando);
// <pasta>/<YYYYMM>/<chave>-nfe.xml of the month of authorisation; when not
// there (a date changed by hand, files moved), any month folder holding it.
// Empty when none does.
QString acharXmlAutorizado(const QString &pastaAutorizadas, const QString &chave, const QDateTime &autorizacao);

// The transport settings of the settings file (already applied, so the
// waits are in milliseconds in `ws`).
nfe::ConfiguracaoTransporte configuracaoTransporte(const ArquivoNFe &a, const ParametrosWebService &ws);

} // namespace tramel::fiscal
